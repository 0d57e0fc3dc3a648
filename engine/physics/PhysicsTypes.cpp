/*
 * Binds physics component classes to string names in the registry the caller passes in, keeping no
 * state of its own.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    // The names are plain literals, so renaming a class in C++ leaves its registered name
    // unchanged.
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<RigidBody>("RigidBody");
    registry.Register<Joint>("Joint");
    registry.Register<CollisionGroup>("CollisionGroup");
}

}  // namespace engine
