// Registration of the anim module's authored component types (Animator).
#pragma once

namespace engine {

class TypeRegistry;

void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace engine
