#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WorldShape.h"
#include "engine/scene/Object.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Broadphase groups. Pairs are formed wherever a side has a body: trigger contacts need one,
// solid contacts need a dynamic one, and a kinematic body may turn dynamic at any step (then
// its pairs are already there, and the switch costs no re-insertion). Pairs without any body
// never matter. Bullet's default groups would keep static triggers away from kinematic
// bodies, which the game relies on.
enum Group : int {
    kDynamic = 1,        // dynamic body
    kKinematic = 2,      // kinematic body, or a solid collider following an ancestor's body
    kStatic = 4,         // solid collider without any body
    kTriggerBody = 8,    // trigger with a body
    kTriggerStatic = 16  // trigger without any body
};
constexpr int kAll = kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic;
constexpr int kTriggers = kTriggerBody | kTriggerStatic;

int MaskFor(int group) {
    switch (group) {
        case kDynamic:
        case kKinematic:
        case kTriggerBody: return kAll;
        case kStatic:
        case kTriggerStatic: return kDynamic | kKinematic | kTriggerBody;
    }
    return 0;
}

constexpr float kMinMass = 1e-4f;
constexpr float kMinExtent = 1e-4f;  // Bullet shapes need some size; the exact tests do not

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// What tells us that a transform may have changed without reading it: the versions of the
// transform and all its parents (`pose`), and which parents they are (`chain`, which also
// decides which body a collider belongs to).
struct Signature {
    uint64_t pose = 0, chain = 0;
    bool operator==(const Signature&) const = default;
};

Signature SignatureOf(const Transform& t) {
    uint64_t pose = 0xcbf29ce484222325ull, chain = 0x84222325cbf29ce4ull;
    for (const Transform* p = &t; p; p = p->parent()) {
        auto ptr = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
        chain = (chain ^ ptr) * 0x100000001b3ull;
        pose = ((pose ^ p->version()) * 0x100000001b3ull ^ ptr) * 0x100000001b3ull;
    }
    return {pose, chain};
}

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
};

Pose ReadPose(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

btTransform ToBt(const Vec3& position, const Quat& rotation) { return btTransform(ToBt(rotation), ToBt(position)); }

// A collider's shape with the object's scale applied, in the object's rotated frame.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vec3 offset{0.0f};
    Vec3 half{0.5f};
    float radius = 0.5f;
    float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
    int axis = 1;
};

ScaledShape Scale(const ColliderShape& d, const Vec3& scale) {
    ScaledShape s;
    Vec3 a = glm::abs(scale);
    s.kind = d.kind;
    s.offset = d.center * scale;
    switch (d.kind) {
        case ColliderShape::Kind::Box: s.half = glm::abs(d.size * a) * 0.5f; break;
        case ColliderShape::Kind::Sphere: s.radius = std::fabs(d.radius) * std::max({a.x, a.y, a.z}); break;
        case ColliderShape::Kind::Capsule: {
            s.axis = math::Clamp(d.axis, 0, 2);
            int o1 = (s.axis + 1) % 3, o2 = (s.axis + 2) % 3;
            s.radius = std::fabs(d.radius) * std::max(a[o1], a[o2]);
            s.halfSegment = std::max(0.0f, std::fabs(d.height) * a[s.axis] * 0.5f - s.radius);
            break;
        }
    }
    return s;
}

btCollisionShape* MakeBtShape(const ScaledShape& s) {
    switch (s.kind) {
        case ColliderShape::Kind::Box: return new btBoxShape(ToBt(glm::max(s.half, Vec3(kMinExtent))));
        case ColliderShape::Kind::Sphere: return new btSphereShape(std::max(s.radius, kMinExtent));
        case ColliderShape::Kind::Capsule: {
            float r = std::max(s.radius, kMinExtent), h = 2.0f * s.halfSegment;
            if (h <= 0.0f) return new btSphereShape(r);
            if (s.axis == 0) return new btCapsuleShapeX(r, h);
            if (s.axis == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
    }
    return new btSphereShape(kMinExtent);
}

WorldShape MakeWorldShape(const ScaledShape& s, const Pose& p) {
    Vec3 c = p.position + p.rotation * s.offset;
    switch (s.kind) {
        case ColliderShape::Kind::Box: return WorldShape::Box(c, p.rotation, s.half);
        case ColliderShape::Kind::Sphere: return WorldShape::Sphere(c, s.radius);
        case ColliderShape::Kind::Capsule: {
            Vec3 axis(0.0f);
            axis[s.axis] = 1.0f;
            Vec3 d = p.rotation * axis * s.halfSegment;
            return WorldShape::Capsule(c - d, c + d, s.radius);
        }
    }
    return WorldShape::Sphere(c, 0.0f);
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

}  // namespace

namespace detail {

struct BodyRecord;

// What Bullet objects point back to through their user pointer.
struct Record {
    explicit Record(bool body) : isBody(body) {}
    bool isBody;
    // Kinematic Bullet bodies only (a kinematic RigidBody, or a solid collider riding on an
    // ancestor's body): the step that first reads their latest pose, and the last contact pass
    // that saw them in a broadphase pair with a dynamic body. See Impl::Settle.
    uint64_t movedStep = 0;
    uint64_t nearDynamicPass = 0;
};

struct ColliderRecord : Record {
    ColliderRecord() : Record(false) {}
    Collider* component = nullptr;
    uint32_t id = 0;
    std::size_t index = 0;  // in Impl::colliders
    ColliderShape desc;     // as last applied
    Signature sig;          // of the transform when last applied
    Vec3 scale{1.0f};
    bool placed = false;    // body/member below reflect where it sits in the simulation
    bool resolve = true;    // the body it belongs to must be looked up again
    BodyRecord* body = nullptr;
    bool member = false;    // part of the body's own shape (else it has an object of its own)
    int group = 0;
    std::unique_ptr<btCollisionShape> shape;   // when standalone
    std::unique_ptr<btCollisionObject> object;  // when standalone
    // Cached world shape for the exact tests, and the contact passes that last looked at it
    // and last saw it change (a pair of colliders neither of which changed since the last
    // pass keeps its result).
    WorldShape world;
    uint64_t worldPose = 0;
    bool worldValid = false;
    uint64_t seenPass = 0, changedPass = 0;
};

struct BodyRecord : Record {
    BodyRecord() : Record(true) {}
    RigidBody* component = nullptr;
    std::size_t index = 0;  // in Impl::bodies
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;  // compound of the members, or empty
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::vector<ColliderRecord*> members, followers;
    // With one member the body's shape is that member's own shape, and the body's frame sits
    // at the member's centre: `offset` from the object's origin (scaled, in its rotated frame).
    // With several, a compound at the object's origin.
    Vec3 offset{0.0f};
    Pose pose;  // of the object, as last read or written
    bool inWorld = false;
    bool rebuild = true;  // shape must be rebuilt from the members
    bool kinematic = true;
    bool useGravity = true;
    float mass = 1.0f;
    Signature sig;
    bool posed = false;
    Vec3 scale{1.0f};
    int depth = 0;
};

}  // namespace detail

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::Record;

namespace {

BodyRecord* OwnerOf(const Record* r) {
    return r->isBody ? const_cast<BodyRecord*>(static_cast<const BodyRecord*>(r))
                     : static_cast<const ColliderRecord*>(r)->body;
}

const Record* RecordOf(const btBroadphaseProxy* p) {
    return static_cast<const Record*>(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

// Groups and masks as usual, and never a pair within one body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        BodyRecord* a = OwnerOf(RecordOf(p0));
        return a == nullptr || a != OwnerOf(RecordOf(p1));
    }
};

// Triggers never reach Bullet's narrowphase: their contacts are decided by exact tests. Nor
// do pairs without a dynamic side, which the broadphase keeps for later (see the groups).
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

}  // namespace

class PhysicsWorld::Impl {
public:
    explicit Impl(PhysicsWorld& owner)
        : dispatcher_(&config_), dynamics_(&dispatcher_, &broadphase_, &solver_, &config_) {
        broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
        dynamics_.setForceUpdateAllAabbs(false);
        dynamics_.setGravity(ToBt(owner.gravity_));
    }

    ~Impl() {
        // Bullet's world must not outlive-reference objects we free: take everything out first.
        for (auto& c : colliders_)
            if (c->object) dynamics_.removeCollisionObject(c->object.get());
        for (auto& b : bodies_)
            if (b->inWorld) dynamics_.removeRigidBody(b->body.get());
        for (auto& c : colliders_) c->component->record_ = nullptr;
        for (auto& b : bodies_) b->component->record_ = nullptr;
    }

    // ---- registration ----
    void Add(Collider& c) {
        if (c.record_) return;
        auto r = std::make_unique<ColliderRecord>();
        r->component = &c;
        r->id = nextId_++;
        r->index = colliders_.size();
        c.record_ = r.get();
        byId_[r->id] = r.get();
        colliders_.push_back(std::move(r));
    }

    void Remove(Collider& c) {
        ColliderRecord* r = c.record_;
        if (!r) return;
        Unplace(*r);
        uint32_t id = r->id;
        contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(),
                                       [id](uint64_t k) { return uint32_t(k >> 32) == id || uint32_t(k) == id; }),
                        contacts_.end());
        byId_.erase(id);
        c.record_ = nullptr;
        SwapRemove(colliders_, r->index);
    }

    void Add(RigidBody& b) {
        if (b.record_) return;
        auto r = std::make_unique<BodyRecord>();
        r->component = &b;
        r->index = bodies_.size();
        r->kinematic = b.isKinematic;
        b.record_ = r.get();
        bodies_.push_back(std::move(r));
        associationsDirty_ = true;
    }

    void Remove(RigidBody& b) {
        BodyRecord* r = b.record_;
        if (!r) return;
        auto attached = r->members;
        attached.insert(attached.end(), r->followers.begin(), r->followers.end());
        for (ColliderRecord* c : attached) Unplace(*c);
        if (r->inWorld) dynamics_.removeRigidBody(r->body.get());
        associationsDirty_ = true;
        orderDirty_ = true;
        b.record_ = nullptr;
        SwapRemove(bodies_, r->index);
    }

    // ---- the step ----
    void Step(float dt) {
        ++step_;
        SyncColliders();
        SyncBodies();
        dynamics_.stepSimulation(dt, 0, dt);
        WriteBack();
        CollectContacts();
    }

    void Deliver() {
        auto reports = std::move(reports_);
        reports_.clear();
        for (const Report& r : reports) {
            DeliverSide(r, true);
            DeliverSide(r, false);
        }
    }

    void SetGravity(const Vec3& g) {
        dynamics_.setGravity(ToBt(g));
        for (auto& b : bodies_)
            if (b->inWorld && !b->kinematic && b->useGravity) b->body->setGravity(ToBt(g));
    }

    bool InContact(const Collider& a, const Collider& b) const {
        if (!a.record_ || !b.record_) return false;
        return std::binary_search(contacts_.begin(), contacts_.end(), PairKey(a.record_->id, b.record_->id));
    }
    std::size_t contactCount() const { return contacts_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }

private:
    struct Report {
        bool begin;
        uint32_t idA, idB;
        Handle<Collider> a, b;
        ObjectHandle bodyObjectA, bodyObjectB;  // set when that side's body sits on an ancestor
    };

    template <class T> static void SwapRemove(std::vector<std::unique_ptr<T>>& v, std::size_t i) {
        if (i + 1 != v.size()) {
            std::swap(v[i], v.back());
            v[i]->index = i;
        }
        v.pop_back();
    }

    template <class T> static void Erase(std::vector<T*>& v, T* x) {
        auto it = std::find(v.begin(), v.end(), x);
        if (it != v.end()) v.erase(it);
    }

    static BodyRecord* FindBody(const Collider& c) {
        for (const Object* o = &c.object(); o; o = o->parent())
            for (auto& comp : o->components())
                if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->record_ && !rb->destroyed()) return rb->record_;
        return nullptr;
    }

    // Takes a collider out of the simulation (its record stays).
    void Unplace(ColliderRecord& r) {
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

    void Place(ColliderRecord& r, BodyRecord* body, bool member, const Signature& sig) {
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
        r.shape.reset(MakeBtShape(s));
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
    void FollowTransform(ColliderRecord& r, const Signature& sig, uint64_t readAt) {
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

    void ReplaceShape(ColliderRecord& r, const ScaledShape& s) {
        std::unique_ptr<btCollisionShape> shape(MakeBtShape(s));
        r.object->setCollisionShape(shape.get());
        // Cached narrowphase algorithms may hold on to the old shape.
        if (btBroadphaseProxy* proxy = r.object->getBroadphaseHandle())
            broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher_);
        r.shape = std::move(shape);
        r.movedStep = std::max(r.movedStep, step_);
        dynamics_.updateSingleAabb(r.object.get());
    }

    void SyncColliders() {
        bool all = associationsDirty_;
        associationsDirty_ = false;
        for (std::size_t i = 0; i < colliders_.size(); ++i) {
            ColliderRecord& r = *colliders_[i];
            Collider& c = *r.component;
            ColliderShape desc = c.shape();
            Signature sig = SignatureOf(c.transform());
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
                if (r.group == kKinematic) Settle(r, *r.object);
            }
        }
    }

    // A kinematic body that has not moved since before the last step has a settled pose and
    // velocity in Bullet (that step computed its velocity from an unchanged pose), so Bullet's
    // per-step work on it (velocity from the pose change, bounds refresh) would change
    // nothing: it sleeps until it moves, which wakes it before the step that reads the move.
    // One exception keeps Bullet's behaviour exact: an awake kinematic body wakes the dynamic
    // bodies it touches at every step, so one in a broadphase pair with a dynamic body as of
    // the last step stays awake (a pair that appears during a step keeps it awake from the
    // next one; the touched body is awake then anyway).
    void Settle(Record& r, btCollisionObject& o) {
        bool rest = r.movedStep + 2 <= step_ && r.nearDynamicPass != pass_;
        int state = o.getActivationState();
        if (rest && state != ISLAND_SLEEPING) o.forceActivationState(ISLAND_SLEEPING);
        else if (!rest && state == ISLAND_SLEEPING) o.forceActivationState(DISABLE_DEACTIVATION);
    }

    btTransform BodyTransform(const BodyRecord& b) const {
        return ToBt(b.pose.position + b.pose.rotation * b.offset, b.pose.rotation);
    }

    void RebuildShape(BodyRecord& b) {
        b.rebuild = false;
        b.movedStep = step_;
        std::unique_ptr<btCollisionShape> shape;
        std::vector<std::unique_ptr<btCollisionShape>> children;
        b.offset = Vec3(0.0f);
        if (b.members.empty()) {
            shape = std::make_unique<btEmptyShape>();
        } else if (b.members.size() == 1) {
            ScaledShape s = Scale(b.members[0]->desc, b.scale);
            shape.reset(MakeBtShape(s));
            b.offset = s.offset;
        } else {
            auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.members.size()));
            for (ColliderRecord* m : b.members) {
                ScaledShape s = Scale(m->desc, b.scale);
                children.emplace_back(MakeBtShape(s));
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

    void RemoveBody(BodyRecord& b) {
        dynamics_.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    // Mass, flags, gravity and filter group for the body's current kind, in place. Kinematic
    // bodies carry no static flag, so Bullet keeps them among its moving bodies and a switch
    // to dynamic needs no re-insertion.
    void ApplyKind(BodyRecord& b) {
        btRigidBody& body = *b.body;
        int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            if (b.members.empty()) inertia = btVector3(1, 1, 1) * (0.1f * b.mass);
            else b.shape->calculateLocalInertia(b.mass, inertia);
            body.setMassProps(b.mass, inertia);
            body.setCollisionFlags(flags);
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0.0f);
        }
        body.updateInertiaTensor();
        bool gravity = b.useGravity && !b.kinematic;
        body.setFlags(gravity ? (body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (body.getFlags() | BT_DISABLE_WORLD_GRAVITY));
        body.setGravity(gravity ? dynamics_.getGravity() : btVector3(0, 0, 0));
        if (btBroadphaseProxy* proxy = body.getBroadphaseHandle())
            proxy->m_collisionFilterGroup = b.kinematic ? kKinematic : kDynamic;
    }

    void AddBody(BodyRecord& b) {
        ApplyKind(b);
        int group = b.kinematic ? kKinematic : kDynamic;
        dynamics_.addRigidBody(b.body.get(), group, b.members.empty() ? 0 : MaskFor(group));
        b.inWorld = true;
    }

    void SyncBodies() {
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            BodyRecord& b = *bodies_[i];
            RigidBody& c = *b.component;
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
            Signature sig = SignatureOf(c.transform());
            bool moved = !b.posed || sig.pose != b.sig.pose;
            if (sig.chain != b.sig.chain) orderDirty_ = true;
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
            bool kindChanged = c.isKinematic != b.kinematic;
            bool configChanged = kindChanged || mass != b.mass || c.useGravity != b.useGravity;
            if (kindChanged && c.isKinematic) {
                // Turning kinematic stops the body; what it had is not kept for later.
                c.velocity_ = c.angularVelocity_ = Vec3(0.0f);
                c.velocityWritten_ = false;
            }
            if (kindChanged) orderDirty_ = true;
            b.kinematic = c.isKinematic;
            b.mass = mass;
            b.useGravity = c.useGravity;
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

    // Dynamic bodies write their pose to their transforms, parents first so that a child's
    // world pose is solved against its parent's new one. Then everything riding on them
    // follows, and their broadphase bounds are brought up to date for the contact pass.
    void WriteBack() {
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
        for (BodyRecord* b : dynamicOrder_) b->sig = SignatureOf(b->component->transform());
        if (dynamicOrder_.empty()) return;
        for (auto& b : bodies_)
            for (ColliderRecord* f : b->followers) FollowTransform(*f, SignatureOf(f->component->transform()), step_ + 1);
    }

    // Brings the collider's world shape up to date, once per contact pass.
    void Refresh(ColliderRecord& r) {
        if (r.seenPass == pass_) return;
        r.seenPass = pass_;
        const Transform& t = r.component->transform();
        uint64_t pose = SignatureOf(t).pose;
        if (!r.worldValid || pose != r.worldPose) {
            Pose p = ReadPose(t);
            r.world = MakeWorldShape(Scale(r.desc, p.scale), p);
            r.worldPose = pose;
            r.worldValid = true;
            r.changedPass = pass_;
        }
    }

    template <class F> static void ForEachCollider(const Record* rec, F&& f) {
        if (rec->isBody) {
            for (ColliderRecord* m : static_cast<const BodyRecord*>(rec)->members) f(*m);
        } else {
            f(*const_cast<ColliderRecord*>(static_cast<const ColliderRecord*>(rec)));
        }
    }

    void CollectContacts() {
        ++pass_;
        next_.clear();
        btBroadphasePairArray& pairs = broadphase_.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphasePair& pair = pairs[i];
            const int groups = pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup;
            if (groups == (kDynamic | kKinematic)) {
                const btBroadphaseProxy* k = pair.m_pProxy0->m_collisionFilterGroup == kKinematic ? pair.m_pProxy0 : pair.m_pProxy1;
                const_cast<Record*>(RecordOf(k))->nearDynamicPass = pass_;
                continue;
            }
            if (!(groups & kTriggers)) continue;
            const Record* r0 = RecordOf(pair.m_pProxy0);
            const Record* r1 = RecordOf(pair.m_pProxy1);
            ForEachCollider(r0, [&](ColliderRecord& a) {
                ForEachCollider(r1, [&](ColliderRecord& b) {
                    if (!a.desc.isTrigger && !b.desc.isTrigger) return;
                    if (!a.body && !b.body) return;
                    if (a.body == b.body) return;
                    Refresh(a);
                    Refresh(b);
                    uint64_t key = PairKey(a.id, b.id);
                    // A pair the broadphase already had, neither side of which changed, was
                    // decided in the last pass: a new pair only comes with a change.
                    bool overlap = a.changedPass != pass_ && b.changedPass != pass_
                                       ? std::binary_search(contacts_.begin(), contacts_.end(), key)
                                       : Overlaps(a.world, b.world);
                    if (overlap) next_.push_back(key);
                });
            });
        }
        std::sort(next_.begin(), next_.end());
        next_.erase(std::unique(next_.begin(), next_.end()), next_.end());

        diff_.clear();
        std::set_difference(contacts_.begin(), contacts_.end(), next_.begin(), next_.end(), std::back_inserter(diff_));
        for (uint64_t k : diff_) AddReport(k, false);
        diff_.clear();
        std::set_difference(next_.begin(), next_.end(), contacts_.begin(), contacts_.end(), std::back_inserter(diff_));
        for (uint64_t k : diff_) AddReport(k, true);
        contacts_.swap(next_);
    }

    void AddReport(uint64_t key, bool begin) {
        auto ia = byId_.find(uint32_t(key >> 32)), ib = byId_.find(uint32_t(key));
        if (ia == byId_.end() || ib == byId_.end()) return;
        ColliderRecord &a = *ia->second, &b = *ib->second;
        Report r{begin, a.id, b.id, Handle<Collider>(a.component), Handle<Collider>(b.component), {}, {}};
        auto bodyObject = [](const ColliderRecord& c) -> ObjectHandle {
            if (!c.body || &c.body->component->object() == &c.component->object()) return {};
            return ObjectHandle(c.body->component->object());
        };
        r.bodyObjectA = bodyObject(a);
        r.bodyObjectB = bodyObject(b);
        reports_.push_back(std::move(r));
    }

    static bool Alive(const Handle<Collider>& h, uint32_t id) {
        Collider* c = h.Get();
        return c && c->record_ && c->record_->id == id;
    }

    void DeliverSide(const Report& r, bool sideA) {
        const Handle<Collider>& self = sideA ? r.a : r.b;
        const Handle<Collider>& other = sideA ? r.b : r.a;
        auto alive = [&] { return Alive(r.a, r.idA) && Alive(r.b, r.idB); };
        auto notify = [&](Object& o) {
            for (std::size_t i = 0; i < o.components().size(); ++i) {
                if (!alive()) return;
                Component* c = o.components()[i].get();
                if (c->destroyed() || !c->isActiveAndEnabled()) continue;
                if (r.begin) c->OnTriggerBegin(*other.Get());
                else c->OnTriggerEnd(*other.Get());
            }
        };
        if (!alive()) return;
        notify(self.Get()->object());
        const ObjectHandle& bodyObject = sideA ? r.bodyObjectA : r.bodyObjectB;
        if (Object* o = bodyObject.Get(); o && alive()) notify(*o);
    }

    btDefaultCollisionConfiguration config_;
    Dispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld dynamics_;
    PairFilter filter_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::unordered_map<uint32_t, ColliderRecord*> byId_;
    uint32_t nextId_ = 1;
    uint64_t pass_ = 0;
    uint64_t step_ = 0;  // steps begun
    bool associationsDirty_ = false;
    bool orderDirty_ = true;
    std::vector<BodyRecord*> dynamicOrder_;
    std::vector<uint64_t> contacts_, next_, diff_;  // sorted pair keys
    std::vector<Report> reports_;
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world) : world_(world), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Physics) Advance(world_.time().deltaTime);
}

int PhysicsWorld::Advance(float scaledDelta) {
    if (scaledDelta > 0.0f) accumulator_ += scaledDelta;
    // A little slack so that frames of exactly one step (in float) never fall short.
    const double due = double(fixedStep_) * (1.0 - 1e-4);
    int n = 0;
    while (accumulator_ >= due && n < maxSteps_) {
        Step();
        accumulator_ = std::max(0.0, accumulator_ - fixedStep_);
        ++n;
    }
    if (accumulator_ >= due) accumulator_ = 0.0;  // over the cap: drop the backlog
    return n;
}

void PhysicsWorld::Step() {
    impl_->Step(fixedStep_);
    ++steps_;
    impl_->Deliver();
}

void PhysicsWorld::SetFixedStep(float seconds) { fixedStep_ = std::max(seconds, 1e-4f); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    gravity_ = g;
    impl_->SetGravity(g);
}

bool PhysicsWorld::InContact(const Collider& a, const Collider& b) const { return impl_->InContact(a, b); }
std::size_t PhysicsWorld::contactCount() const { return impl_->contactCount(); }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }

void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::Add(RigidBody& b) { impl_->Add(b); }
void PhysicsWorld::Remove(RigidBody& b) { impl_->Remove(b); }

// ---- components' side ----

RigidBody* Collider::attachedRigidBody() const {
    return record_ && record_->body ? record_->body->component : nullptr;
}

void Collider::OnEnable() { world().Service<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (auto* p = world().FindService<PhysicsWorld>()) p->Remove(*this);
}

void RigidBody::Describe(TypeBuilder<RigidBody>& t) {
    t.Field("isKinematic", &RigidBody::isKinematic).Field("mass", &RigidBody::mass).Field("useGravity", &RigidBody::useGravity);
}

void RigidBody::OnEnable() { world().Service<PhysicsWorld>().Add(*this); }

void RigidBody::OnDisable() {
    if (auto* p = world().FindService<PhysicsWorld>()) p->Remove(*this);
}

void RigidBody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    velocityWritten_ = true;
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    velocityWritten_ = true;
}

void RigidBody::AddImpulse(const Vec3& impulse) {
    if (isKinematic) return;
    velocity_ += impulse / std::max(mass, kMinMass);
    velocityWritten_ = true;
}

}  // namespace engine
