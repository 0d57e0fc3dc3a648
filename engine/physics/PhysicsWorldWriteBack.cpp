// Write-back: after Bullet's step, every dynamic body moves its object to where Bullet put
// it, parents before children (bodies sorted by depth in the hierarchy, re-sorted only when a
// body or its kind or chain changed), so that a child's world pose is solved against its
// parent's new one. Velocities are read back onto the components. Then the standalone
// colliders riding on bodies follow their transforms, so the contact pass sees them where the
// step left them.
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

#include <algorithm>

namespace engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::FromBt;
using detail::SignatureOf;
// Dynamic bodies write their pose to their transforms, parents first so that a child's
// world pose is solved against its parent's new one. Then everything riding on them
// follows, and their broadphase bounds are brought up to date for the contact pass.
void PhysicsWorld::Impl::WriteBack() {
    if (orderDirty_) {
        orderDirty_ = false;
        dynamicOrder_.clear();
        for (auto& b : bodies_) {
            if (b->kinematic) continue;
            b->depth = 0;
            for (const Object* o = b->component->object().parent(); o; o = o->parent()) ++b->depth;
            dynamicOrder_.push_back(b.get());
        }
        std::stable_sort(dynamicOrder_.begin(), dynamicOrder_.end(),
                         [](const BodyRecord* x, const BodyRecord* y) { return x->depth < y->depth; });
    }
    for (BodyRecord* b : dynamicOrder_) {
        const btTransform& t = b->body->getWorldTransform();
        RigidBody& c = *b->component;
        b->pose.rotation = FromBt(t.getRotation());
        b->pose.position = FromBt(t.getOrigin()) - b->pose.rotation * b->offset;
        c.transform().SetPositionAndRotation(b->pose.position, b->pose.rotation);
        c.velocity_ = FromBt(b->body->getLinearVelocity());
        c.angularVelocity_ = FromBt(b->body->getAngularVelocity());
        dynamics_.updateSingleAabb(b->body.get());
        for (ColliderRecord* m : b->members) m->worldValid = false;
    }
    for (BodyRecord* b : dynamicOrder_) b->sig = SignatureOf(b->component->transform(), b->chain);
    if (dynamicOrder_.empty()) return;
    for (auto& b : bodies_)
        for (ColliderRecord* f : b->followers) FollowTransform(*f, SignatureOf(f->component->transform(), f->chain), step_ + 1);
}

}  // namespace engine
