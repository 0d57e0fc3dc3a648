// Sync: the simulation follows the scene, once per step before Bullet steps.
//
// Colliders first. Each compares its authored shape and the signature of its transform chain
// (PhysicsRecords.h) with what it last applied. A changed chain, or a body added or removed
// anywhere, looks up again which body it belongs to; a change of body, of membership or of
// the trigger flag takes it out of the simulation and puts it back; any other shape change
// rebuilds its Bullet shape (or marks its body's shape for rebuilding); a changed pose moves
// its standalone Bullet object. Then bodies: each is created on its first step, reads its
// object's pose when the chain's versions changed (a new scale rebuilds the shape), and
// applies mass, gravity and kind in place. Kinematic Bullet bodies at rest are put to sleep
// (Settle) so that Bullet skips them.
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Object.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <typeinfo>

namespace engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::FromBt;
using detail::kDynamic;
using detail::kKinematic;
using detail::kMinMass;
using detail::kStatic;
using detail::kTriggerBody;
using detail::kTriggerStatic;
using detail::MaskFor;
using detail::Pose;
using detail::ReadPose;
using detail::Record;
using detail::Scale;
using detail::ScaledShape;
using detail::Signature;
using detail::SignatureOf;
using detail::ToBt;

namespace {

// Whether a collider's shape is bit for bit the one last applied: the test of the short path
// for colliders at rest, which runs for every collider at every step. Bitwise is stricter
// than == (-0 and 0 differ), which only sends such a shape down the full path.
bool SameBits(const ColliderShape& a, const ColliderShape& b) {
    static_assert(offsetof(ColliderShape, axis) + sizeof(int) - offsetof(ColliderShape, center) ==
                      2 * sizeof(Vec3) + 2 * sizeof(float) + sizeof(int),
                  "ColliderShape's values from center to axis must be contiguous");
    return a.kind == b.kind && a.isTrigger == b.isTrigger &&
           std::memcmp(&a.center, &b.center, offsetof(ColliderShape, axis) + sizeof(int) - offsetof(ColliderShape, center)) == 0;
}

template <class T> bool Bits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// SameBits(c.shape(), last) without building the shape: the short path's test reads only the
// fields the collider's kind has (the others are the kind's constant defaults in both).
bool Unchanged(const Collider& c, const ColliderShape& last) {
    if (c.isTrigger != last.isTrigger || !Bits(c.center, last.center)) return false;
    switch (last.kind) {
        case ColliderShape::Kind::Box: return Bits(static_cast<const BoxCollider&>(c).size, last.size);
        case ColliderShape::Kind::Sphere: return Bits(static_cast<const SphereCollider&>(c).radius, last.radius);
        case ColliderShape::Kind::Capsule: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            return Bits(k.radius, last.radius) && Bits(k.height, last.height) && static_cast<int>(k.axis) == last.axis;
        }
    }
    return SameBits(c.shape(), last);
}

template <class T> void Erase(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

}  // namespace

// RigidBody is final, so comparing the exact type answers what a dynamic_cast would, for a
// fraction of its cost: this runs for every collider that joins (a deck's fragments at once).
BodyRecord* PhysicsWorld::Impl::FindBody(const Collider& c) {
    for (const Object* o = &c.object(); o; o = o->parent())
        for (auto& comp : o->components())
            if (Component& component = *comp; typeid(component) == typeid(RigidBody)) {
                auto* rb = static_cast<RigidBody*>(&component);
                if (rb->record_ && !rb->destroyed()) return rb->record_;
            }
    return nullptr;
}

// Takes a collider out of the simulation (its record stays).
void PhysicsWorld::Impl::Unplace(ColliderRecord& r) {
    if (r.object) {
        dynamics_.removeCollisionObject(r.object.get());
        r.object.reset();
        r.shape.reset();
    }
    if (r.body) {
        if (r.member) {
            Erase(r.body->members, &r);
            r.body->rebuild = true;
        } else {
            Erase(r.body->followers, &r);
        }
    }
    r.body = nullptr;
    r.member = false;
    r.placed = false;
    r.resolve = true;
    r.worldValid = false;
}

void PhysicsWorld::Impl::Place(ColliderRecord& r, BodyRecord* body, bool member, const Signature& sig) {
    r.body = body;
    r.member = member;
    r.placed = true;
    r.worldValid = false;
    r.sig = sig;
    if (member) {
        body->members.push_back(&r);
        body->rebuild = true;
        return;
    }
    if (body) body->followers.push_back(&r);
    Pose p = ReadPose(r.component->transform());
    r.scale = p.scale;
    ScaledShape s = Scale(r.desc, p.scale);
    r.shape.reset(MakeBulletShape(s));
    btTransform t = ToBt(p.position + p.rotation * s.offset, p.rotation);
    r.group = r.desc.isTrigger ? (body ? kTriggerBody : kTriggerStatic) : (body ? kKinematic : kStatic);
    if (r.group == kKinematic) {
        // A solid collider riding on an ancestor's body: a kinematic body of its own, so that
        // dynamic bodies it hits feel its motion.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.shape.get());
        info.m_startWorldTransform = t;
        auto* rb = new btRigidBody(info);
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb->setActivationState(DISABLE_DEACTIVATION);
        rb->setUserPointer(&r);
        r.movedStep = step_;
        r.object.reset(rb);
        dynamics_.addRigidBody(rb, r.group, MaskFor(r.group));
    } else {
        auto* o = new btCollisionObject();
        o->setCollisionShape(r.shape.get());
        o->setWorldTransform(t);
        if (r.desc.isTrigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setUserPointer(&r);
        // Static objects sleep: Bullet then leaves their bounds alone and we update them
        // ourselves when the transform moves.
        o->setActivationState(ISLAND_SLEEPING);
        r.object.reset(o);
        dynamics_.addCollisionObject(o, r.group, MaskFor(r.group));
    }
}

// Moves a standalone collider to its transform's pose if that changed. `readAt` is the
// step that will first see the new pose.
void PhysicsWorld::Impl::FollowTransform(ColliderRecord& r, const Signature& sig, uint64_t readAt) {
    if (sig.pose == r.sig.pose) return;
    r.sig = sig;
    r.movedStep = readAt;
    r.worldValid = false;
    Pose p = ReadPose(r.component->transform());
    ScaledShape s = Scale(r.desc, p.scale);
    if (p.scale != r.scale) {
        r.scale = p.scale;
        ReplaceShape(r, s);
    }
    btTransform t = ToBt(p.position + p.rotation * s.offset, p.rotation);
    r.object->setWorldTransform(t);
    dynamics_.updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::ReplaceShape(ColliderRecord& r, const ScaledShape& s) {
    std::unique_ptr<btCollisionShape> shape(MakeBulletShape(s));
    r.object->setCollisionShape(shape.get());
    // Cached narrowphase algorithms may hold on to the old shape.
    if (btBroadphaseProxy* proxy = r.object->getBroadphaseHandle())
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher_);
    r.shape = std::move(shape);
    r.movedStep = std::max(r.movedStep, step_);
    dynamics_.updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::SyncColliders() {
    bool all = associationsDirty_;
    associationsDirty_ = false;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderRecord& r = *colliders_[i];
        Collider& c = *r.component;
        // At rest: same transform (so the same chain and body), same shape. This is what the
        // full pass below would decide too, for much less.
        if (!all && r.placed) {
            const uint64_t version = r.transform->worldVersion();
            if (version == r.chain.version && r.chain.chain == r.sig.chain && (r.member || version == r.sig.pose) &&
                Unchanged(c, r.desc)) {
                if (!r.member && r.group == kKinematic) Settle(r, static_cast<btRigidBody&>(*r.object));
                continue;
            }
        }
        ColliderShape desc = c.shape();
        Signature sig = SignatureOf(c.transform(), r.chain);
        if (all || sig.chain != r.sig.chain) r.resolve = true;
        BodyRecord* body = r.body;
        if (r.resolve) {
            body = FindBody(c);
            r.resolve = false;
            r.sig.chain = sig.chain;  // the pose part stays, so a move is still noticed
        }
        bool member = body && !desc.isTrigger && &body->component->object() == &c.object();
        if (!r.placed || body != r.body || member != r.member || desc.isTrigger != r.desc.isTrigger) {
            Unplace(r);
            r.resolve = false;
            r.desc = desc;
            Place(r, body, member, sig);
            continue;
        }
        if (desc != r.desc) {
            r.desc = desc;
            r.worldValid = false;
            if (member) {
                body->rebuild = true;
            } else {
                ReplaceShape(r, Scale(desc, r.scale));
                r.sig.pose = ~sig.pose;  // re-read the pose too (the offset may have changed)
            }
        }
        if (!member) {
            FollowTransform(r, sig, step_);
            if (r.group == kKinematic) Settle(r, static_cast<btRigidBody&>(*r.object));
        }
    }
}

void PhysicsWorld::Impl::UpdateGroup(BodyRecord& b) {
    Handle<CollisionGroup> group;
    for (const Object* o = &b.component->object(); o && !group; o = o->parent())
        if (CollisionGroup* g = o->GetComponent<CollisionGroup>()) group = g;
    if (group == b.group) return;
    const bool joined = !(group == Handle<CollisionGroup>());
    b.group = group;
    if (!b.inWorld) return;
    // Pairs within the new group go before the step; pairs the old group kept out come in as
    // the broadphase would have formed them.
    dropRefusedPairs_ = dropRefusedPairs_ || joined;
    if (btBroadphaseProxy* proxy = b.body->getBroadphaseHandle()) detail::AddAllowedPairs(broadphase_, proxy);
}

btTransform PhysicsWorld::Impl::BodyTransform(const BodyRecord& b) const {
    return ToBt(b.pose.position + b.pose.rotation * b.offset, b.pose.rotation);
}

void PhysicsWorld::Impl::RebuildShape(BodyRecord& b) {
    b.rebuild = false;
    // The body's frame may move against its object: its constraints are built again.
    UnbuildJointsOf(b);
    b.movedStep = step_;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> children;
    b.offset = Vec3(0.0f);
    if (b.members.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else if (b.members.size() == 1) {
        ScaledShape s = Scale(b.members[0]->desc, b.scale);
        shape.reset(MakeBulletShape(s));
        b.offset = s.offset;
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
        for (ColliderRecord* m : b.members) {
            ScaledShape s = Scale(m->desc, b.scale);
            children.emplace_back(MakeBulletShape(s));
            compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(s.offset)), children.back().get());
        }
        shape = std::move(compound);
    }
    for (ColliderRecord* m : b.members) m->worldValid = false;
    bool emptinessChanged = b.inWorld && (b.shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) != b.members.empty();
    if (emptinessChanged) RemoveBody(b);  // its filter mask changes: re-insert
    b.body->setCollisionShape(shape.get());
    b.shape = std::move(shape);
    b.children = std::move(children);
    btTransform t = BodyTransform(b);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    if (b.inWorld) {
        // Cached narrowphase algorithms may hold on to the old shape.
        broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher_);
        ApplyKind(b);
        dynamics_.updateSingleAabb(b.body.get());
    }
}

void PhysicsWorld::Impl::RemoveBody(BodyRecord& b) {
    dynamics_.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Mass, flags, gravity, filter group and mask for the body's current kind, in place.
// Kinematic bodies carry no static flag, so Bullet keeps them among its moving bodies and a
// switch to dynamic needs no re-insertion, only the pairs its new group allows.
void PhysicsWorld::Impl::ApplyKind(BodyRecord& b) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
        dynamics_.Unpark(body);
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.members.empty()) inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
        else b.shape->calculateLocalInertia(b.mass, inertia);
        body.setMassProps(b.mass, inertia);
        body.setDamping(b.drag, b.angularDrag);
        body.setCollisionFlags(flags);
        body.forceActivationState(ACTIVE_TAG);
        dynamics_.Unpark(body);
        body.setDeactivationTime(0.0f);
    }
    body.updateInertiaTensor();
    bool gravity = b.useGravity && !b.kinematic;
    body.setFlags(gravity ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    body.setGravity(gravity ? dynamics_.getGravity() : btVector3(0, 0, 0));
    if (btBroadphaseProxy* proxy = body.getBroadphaseHandle()) {
        const int group = b.kinematic ? kKinematic : kDynamic;
        if (proxy->m_collisionFilterGroup != group) {
            proxy->m_collisionFilterGroup = group;
            proxy->m_collisionFilterMask = b.members.empty() ? 0 : MaskFor(group);
            if (b.kinematic) dropRefusedPairs_ = true;  // once for all, before the step
            else detail::AddAllowedPairs(broadphase_, proxy);
        }
    }
}

void PhysicsWorld::Impl::AddBody(BodyRecord& b) {
    jointsDirty_ = true;
    ApplyKind(b);
    int group = b.kinematic ? kKinematic : kDynamic;
    dynamics_.addRigidBody(b.body.get(), group, b.members.empty() ? 0 : MaskFor(group));
    b.inWorld = true;
}

void PhysicsWorld::Impl::SyncBodies() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodyRecord& b = *bodies_[i];
        RigidBody& c = *b.component;
        // A kinematic body at rest with its fields unchanged: only its sleep is decided.
        if (b.kinematic && b.posed && b.inWorld && !b.rebuild && c.isKinematic && c.useGravity == b.useGravity &&
            std::max(c.mass, kMinMass) == b.mass && b.transform->worldVersion() == b.sig.pose) {
            c.velocityWritten_ = false;
            Settle(b, *b.body);
            continue;
        }
        bool created = false;
        if (!b.body) {
            b.shape = std::make_unique<btEmptyShape>();
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get());
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserPointer(&b);
            b.kinematic = c.isKinematic;
            created = true;
            orderDirty_ = true;
        }
        // Pose first: a new scale changes the shape.
        Signature sig = SignatureOf(c.transform(), b.chain);
        bool moved = !b.posed || sig.pose != b.sig.pose;
        if (sig.chain != b.sig.chain) {
            orderDirty_ = true;
            UpdateGroup(b);
        }
        if (moved) {
            b.pose = ReadPose(c.transform());
            b.sig = sig;
            if (b.pose.scale != b.scale || !b.posed) {
                b.scale = b.pose.scale;
                b.rebuild = true;
            }
            for (ColliderRecord* m : b.members) m->worldValid = false;
        }
        float mass = std::max(c.mass, kMinMass);
        const float drag = std::clamp(c.drag, 0.0f, 1.0f), angularDrag = std::clamp(c.angularDrag, 0.0f, 1.0f);
        bool kindChanged = c.isKinematic != b.kinematic;
        bool configChanged = kindChanged || mass != b.mass || c.useGravity != b.useGravity || drag != b.drag ||
                             angularDrag != b.angularDrag;
        if (kindChanged && c.isKinematic) {
            // Turning kinematic stops the body; what it had is not kept for later.
            c.velocity_ = c.angularVelocity_ = Vec3(0.0f);
            c.velocityWritten_ = false;
        }
        if (kindChanged) orderDirty_ = jointsDirty_ = true;
        b.kinematic = c.isKinematic;
        b.mass = mass;
        b.useGravity = c.useGravity;
        b.drag = drag;
        b.angularDrag = angularDrag;
        if (b.rebuild) RebuildShape(b);
        if (!b.inWorld) AddBody(b);
        else if (configChanged) ApplyKind(b);
        if (moved || configChanged || created) b.movedStep = step_;
        if (moved || kindChanged) {
            btTransform t = BodyTransform(b);
            b.body->setWorldTransform(t);
            // Kinematic bodies get their velocity from the last step's pose; a new, dynamic
            // or just switched body starts (or teleports) without a jump.
            if (!b.posed || !b.kinematic || kindChanged) b.body->setInterpolationWorldTransform(t);
            b.posed = true;
            if (!b.kinematic) dynamics_.updateSingleAabb(b.body.get());
        }
        if (!b.kinematic && (c.velocityWritten_ || kindChanged || created)) {
            b.body->setLinearVelocity(ToBt(c.velocity_));
            b.body->setAngularVelocity(ToBt(c.angularVelocity_));
            b.body->activate(true);
        } else if (!b.kinematic && moved) {
            b.body->activate(true);
        }
        c.velocityWritten_ = false;
        if (b.kinematic) Settle(b, *b.body);
    }
}

}  // namespace engine
