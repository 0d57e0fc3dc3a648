// Registration of the physics module's authored component types (box, sphere and capsule
// colliders, rigid bodies, joints, collision groups).
#pragma once

namespace engine {

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& registry);

}  // namespace engine
