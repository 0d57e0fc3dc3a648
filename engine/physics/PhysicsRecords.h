// What the physics world keeps per registered collider and body (internal to engine/physics).
//
// Model: every registered Collider and RigidBody has one record, owned by PhysicsWorld::Impl
// and pointed to by the component while it is registered. A record holds the Bullet objects
// that stand for the component, the values last applied to them (so a step changes only what
// changed) and the bookkeeping of the contact passes. Bullet objects point back to their
// record through their user pointer.
//
// A collider either is a member of its body's shape (a solid collider on the body's own
// object) or stands alone with a Bullet object of its own: static, a trigger, or a solid
// collider riding on an ancestor's body (then a kinematic Bullet body, a "follower").
// A joint's record holds its Bullet constraint while it acts, and the two bodies it was
// built between; each of those bodies lists it, so that a body leaving physics takes its
// constraints out first.
#pragma once

#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ScaledShape.h"
#include "engine/physics/WorldShape.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Joint;
class RigidBody;

namespace detail {

constexpr float kMinMass = 1e-4f;

// What tells us that a transform may have changed without reading it: its world version
// (`pose`, see Transform::worldVersion), and which parents it has (`chain`, which also decides
// which body a collider belongs to). The chain can only change with the version, so it is
// hashed again only then (ChainCache).
struct Signature {
    uint64_t pose = ~0ull, chain = 0;
    bool operator==(const Signature&) const = default;
};

struct ChainCache {
    uint64_t version = ~0ull;  // the world version the hash was taken at
    uint64_t chain = 0;
};

inline Signature SignatureOf(const Transform& t, ChainCache& cache) {
    const uint64_t version = t.worldVersion();
    if (version != cache.version) {
        uint64_t chain = 0x84222325cbf29ce4ull;
        for (const Transform* p = &t; p; p = p->parent())
            chain = (chain ^ static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))) * 0x100000001b3ull;
        cache = {version, chain};
    }
    return {version, cache.chain};
}

struct BodyRecord;
struct JointRecord;

// What Bullet objects point back to through their user pointer.
struct Record {
    explicit Record(bool body) : isBody(body) {}
    bool isBody;
    // Kinematic Bullet bodies only (a kinematic RigidBody, or a solid collider riding on an
    // ancestor's body): the step that first reads their latest pose, and the last contact pass
    // that saw them in a broadphase pair with a dynamic body. See Impl::Settle.
    uint64_t movedStep = 0;
    uint64_t nearDynamicPass = 0;
    const Transform* transform = nullptr;  // the component's, for its whole registration
};

struct ColliderRecord : Record {
    ColliderRecord() : Record(false) {}
    Collider* component = nullptr;
    uint32_t id = 0;
    std::size_t index = 0;  // in Impl::colliders_
    ColliderShape desc;     // as last applied
    Signature sig;          // of the transform when last applied
    ChainCache chain;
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
    uint64_t worldPose = 0;  // the world version it was made at
    bool worldValid = false;
    uint64_t seenPass = 0, changedPass = 0;
};

struct BodyRecord : Record {
    BodyRecord() : Record(true) {}
    RigidBody* component = nullptr;
    std::size_t index = 0;  // in Impl::bodies_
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
    float drag = 0.0f, angularDrag = 0.0f;
    Signature sig;
    ChainCache chain;
    bool posed = false;
    Vec3 scale{1.0f};
    int depth = 0;
    // The nearest CollisionGroup at or above the body's object (empty: none), as of the last
    // time its chain was looked at; bodies of one group never pair.
    Handle<CollisionGroup> group;
    std::vector<JointRecord*> joints;  // joints whose constraints hold this body
};

struct JointRecord {
    Joint* component = nullptr;
    std::size_t index = 0;  // in Impl::joints_
    std::unique_ptr<btTypedConstraint> constraint;  // while the joint acts
    BodyRecord* a = nullptr;  // the connected body, while the constraint exists
    BodyRecord* b = nullptr;  // the joint's own body, while the constraint exists
};

// The body a record moves with: itself, or a collider's body (null when static).
inline BodyRecord* OwnerOf(const Record* r) {
    return r->isBody ? const_cast<BodyRecord*>(static_cast<const BodyRecord*>(r))
                     : static_cast<const ColliderRecord*>(r)->body;
}

inline const Record* RecordOf(const btBroadphaseProxy* p) {
    return static_cast<const Record*>(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

}  // namespace detail
}  // namespace engine
