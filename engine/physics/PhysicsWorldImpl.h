// The Bullet side of PhysicsWorld (internal to engine/physics).
//
// Model: Impl owns the Bullet world and one record per registered collider and body (see
// PhysicsRecords.h). A step runs its jobs in order, each in a file of its own:
//   sync       PhysicsWorldSync.cpp      records and Bullet objects follow the components and
//                                        their transforms (only what changed is touched)
//   joints     PhysicsWorldJoints.cpp    constraints come and go with the bodies they hold
//   simulate   Bullet's stepSimulation
//   write-back PhysicsWorldWriteBack.cpp dynamic bodies move their transforms, and what rides
//                                        on them follows
//   contacts   PhysicsWorldContacts.cpp  broadphase pairs confirmed by exact shape tests,
//                                        diffed against the last step (TriggerContactSet) into
//                                        reports, which Deliver() hands out after the step
// Registration, settings and queries are in PhysicsWorld.cpp.
#pragma once

#include "engine/physics/DynamicsWorld.h"
#include "engine/physics/PairFiltering.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerContactSet.h"
#include "engine/scene/Handle.h"

#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class PhysicsWorld::Impl {
public:
    explicit Impl(PhysicsWorld& owner);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // ---- registration (PhysicsWorld.cpp) ----
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(RigidBody& b);
    void Remove(RigidBody& b);
    void Add(Joint& j);
    void Remove(Joint& j);

    // ---- the step ----
    void Step(float dt);
    // Hands out the reports of the last step (PhysicsWorldContacts.cpp).
    void Deliver();

    void SetGravity(const Vec3& g);
    bool InContact(const Collider& a, const Collider& b) const;
    std::size_t contactCount() const { return contacts_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t jointCount() const { return joints_.size(); }

private:
    using ColliderRecord = detail::ColliderRecord;
    using BodyRecord = detail::BodyRecord;
    using JointRecord = detail::JointRecord;
    using Record = detail::Record;
    using Signature = detail::Signature;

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

    // ---- sync (PhysicsWorldSync.cpp) ----
    void SyncColliders();
    void SyncBodies();
    static BodyRecord* FindBody(const Collider& c);
    void Place(ColliderRecord& r, BodyRecord* body, bool member, const Signature& sig);
    void Unplace(ColliderRecord& r);
    void FollowTransform(ColliderRecord& r, const Signature& sig, uint64_t readAt);
    void ReplaceShape(ColliderRecord& r, const detail::ScaledShape& s);
    inline void Settle(Record& r, btRigidBody& o);
    btTransform BodyTransform(const BodyRecord& b) const;
    void RebuildShape(BodyRecord& b);
    void AddBody(BodyRecord& b);
    void RemoveBody(BodyRecord& b);
    void ApplyKind(BodyRecord& b);
    // The nearest CollisionGroup at or above `o`; a change takes effect on the body's pairs.
    void UpdateGroup(BodyRecord& b);

    // ---- joints (PhysicsWorldJoints.cpp) ----
    // Builds the constraints that should act and takes out those that no longer should, when
    // a body or joint came, went or changed kind since the last look.
    void SyncJoints();
    static BodyRecord* OwnBody(const Joint& j);  // the RigidBody on the joint's own object
    void BuildJoint(JointRecord& j, BodyRecord& a, BodyRecord& b);
    void UnbuildJoint(JointRecord& j);
    // Takes out every constraint holding `b` (they are built again at the next SyncJoints).
    void UnbuildJointsOf(BodyRecord& b);

    // ---- write-back (PhysicsWorldWriteBack.cpp) ----
    void WriteBack();
    // Puts to sleep, stopped, every island of awake dynamic bodies wholly below `floor`.
    void StopSunkIslands(float floor);

    // ---- contacts (PhysicsWorldContacts.cpp) ----
    void CollectContacts();
    void Refresh(ColliderRecord& r);
    void AddReport(TriggerContactSet::Key key, bool begin);
    // Whether the collider behind `h` is still the registered one with `id`.
    static bool Alive(const Handle<Collider>& h, uint32_t id);
    void DeliverSide(const Report& r, bool sideA);

    PhysicsWorld& owner_;
    btDefaultCollisionConfiguration config_;
    detail::Dispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    detail::DynamicsWorld dynamics_;
    detail::PairFilter filter_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    std::unordered_map<uint32_t, ColliderRecord*> byId_;
    uint32_t nextId_ = 1;
    uint64_t pass_ = 0;
    uint64_t step_ = 0;  // steps begun
    bool associationsDirty_ = false;
    bool orderDirty_ = true;
    bool dropRefusedPairs_ = false;  // a body turned kinematic or joined a group: some pairs are no longer allowed
    bool jointsDirty_ = false;       // a body or joint came, went or changed kind
    std::vector<BodyRecord*> dynamicOrder_;
    std::vector<int> floating_;  // StopSunkIslands: island tags with a body above the floor
    TriggerContactSet contacts_;
    std::vector<Report> reports_;
};

// A kinematic body that has not moved since before the last step has a settled pose and
// velocity in Bullet (that step computed its velocity from an unchanged pose), so Bullet's
// per-step work on it (velocity from the pose change, bounds refresh) would change
// nothing: it sleeps until it moves, which wakes it before the step that reads the move.
// One exception keeps Bullet's behaviour exact: an awake kinematic body wakes the dynamic
// bodies it touches at every step, so one in a broadphase pair with a dynamic body as of
// the last step stays awake (a pair that appears during a step keeps it awake from the
// next one; the touched body is awake then anyway). A sleeping kinematic body is also
// parked out of the body list Bullet walks every step (DynamicsWorld.h).
inline void PhysicsWorld::Impl::Settle(Record& r, btRigidBody& o) {
    bool rest = r.movedStep + 2 <= step_ && r.nearDynamicPass != pass_;
    int state = o.getActivationState();
    if (rest && state != ISLAND_SLEEPING) {
        o.forceActivationState(ISLAND_SLEEPING);
        dynamics_.Park(o);
    } else if (!rest && state == ISLAND_SLEEPING) {
        o.forceActivationState(DISABLE_DEACTIVATION);
        dynamics_.Unpark(o);
    }
}

}  // namespace engine
