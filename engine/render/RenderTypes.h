// Registration of the render module's authored component types (mesh renderer, skinned
// body, camera, light, atmosphere, particle effect, text label, water surface).
#pragma once

namespace engine {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& registry);

}  // namespace engine
