/*
 * Registers a collider with the physics world while it is enabled, and finds its body through the
 * record kept there.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

RigidBody* Collider::attachedRigidBody() const {
    return record_ && record_->body ? record_->body->component : nullptr;
}

void Collider::OnEnable() { world().Service<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    // Without a physics service there is nothing to remove.
    if (auto* p = world().FindService<PhysicsWorld>()) p->Remove(*this);
}

}  // namespace engine
