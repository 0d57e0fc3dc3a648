// Registration of the fracture module's authored component types (MeshFracture).
#pragma once

namespace engine {

class TypeRegistry;

void RegisterFractureTypes(TypeRegistry& registry);

}  // namespace engine
