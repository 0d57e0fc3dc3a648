/*
 * Holds velocity changes on the component behind a shared flag until SyncBodies hands them to
 * Bullet, and joins or leaves the physics world as the component is enabled or disabled.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace engine {

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Field("isKinematic", &RigidBody::isKinematic)
        .Field("mass", &RigidBody::mass)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("drag", &RigidBody::drag)
        .Field("angularDrag", &RigidBody::angularDrag);
}

void RigidBody::OnEnable() { world().Service<PhysicsWorld>().Add(*this); }

void RigidBody::OnDisable() {
    if (auto* p = world().FindService<PhysicsWorld>()) p->Remove(*this);
}

void RigidBody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    // Without the flag, a body already dynamic would keep Bullet's velocity, and WriteBack would
    // overwrite this one while it is awake.
    velocityWritten_ = true;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    velocityWritten_ = true;
}

bool RigidBody::sleeping() const {
    return record_ && record_->inWorld && !record_->kinematic && record_->body && !record_->body->isActive();
}

void RigidBody::AddImpulse(const Vec3& impulse) {
    if (isKinematic) return;
    // Clamps mass as SyncBodies does, so zero mass cannot divide by zero; impulse 6 on mass 2 adds
    // 3, and repeated calls accumulate.
    velocity_ += impulse / std::max(mass, detail::kMinMass);
    velocityWritten_ = true;
}

}  // namespace engine
