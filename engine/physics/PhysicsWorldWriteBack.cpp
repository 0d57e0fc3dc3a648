// Write-back: after Bullet's step, every awake dynamic body moves its object to where Bullet
// put it, parents before children (bodies sorted by depth in the hierarchy, re-sorted only
// when a body or its kind or chain changed), so that a child's world pose is solved against
// its parent's new one. Velocities are read back onto the components. A sleeping body has
// not moved: its transform is left as it is. A body that has fallen wholly below the floor
// is stopped and put to sleep. Then the standalone colliders riding on bodies follow their
// transforms, so the contact pass sees them where the step left them.
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <limits>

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
        btRigidBody& body = *b->body;
        if (!body.isActive()) continue;
        const btTransform& t = body.getWorldTransform();
        RigidBody& c = *b->component;
        b->pose.rotation = FromBt(t.getRotation());
        b->pose.position = FromBt(t.getOrigin()) - b->pose.rotation * b->offset;
        c.transform().SetPositionAndRotation(b->pose.position, b->pose.rotation);
        c.velocity_ = FromBt(b->body->getLinearVelocity());
        c.angularVelocity_ = FromBt(b->body->getAngularVelocity());
        dynamics_.updateSingleAabb(b->body.get());
        for (ColliderRecord* m : b->members) m->worldValid = false;
    }
    const float floor = owner_.floor();
    if (floor > -std::numeric_limits<float>::infinity()) StopSunkIslands(floor);
    for (BodyRecord* b : dynamicOrder_) b->sig = SignatureOf(b->component->transform(), b->chain);
    if (dynamicOrder_.empty()) return;
    for (auto& b : bodies_)
        for (ColliderRecord* f : b->followers) FollowTransform(*f, SignatureOf(f->component->transform(), f->chain), step_ + 1);
}

}  // namespace engine

namespace engine {

// Bodies jointed to or touching each other form one of Bullet's islands (its tag, from this
// step); an island stops only when all of it has sunk, so a ragdoll half under the floor
// falls on whole rather than hanging from its sunk parts.
void PhysicsWorld::Impl::StopSunkIslands(float floor) {
    auto below = [floor](const btRigidBody& body) {
        const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
        return proxy && proxy->m_aabbMax.y() < floor;
    };
    floating_.clear();
    for (BodyRecord* b : dynamicOrder_)
        if (b->body->isActive() && !below(*b->body)) floating_.push_back(b->body->getIslandTag());
    for (BodyRecord* b : dynamicOrder_) {
        btRigidBody& body = *b->body;
        if (!body.isActive() || !below(body)) continue;
        if (std::find(floating_.begin(), floating_.end(), body.getIslandTag()) != floating_.end()) continue;
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(ISLAND_SLEEPING);
        b->component->velocity_ = b->component->angularVelocity_ = Vec3(0.0f);
    }
}

}  // namespace engine
