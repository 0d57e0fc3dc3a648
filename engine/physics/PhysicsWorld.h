// The physics simulation of one World, on Bullet, and its trigger contacts.
//
// Model: a world service (world.Service<PhysicsWorld>(), created by the first collider or
// body that is enabled). In the frame's Physics phase it adds the frame's scaled delta to an
// accumulator and runs fixed steps of `fixedStep` seconds (1/60 by default) while a whole step
// is due, at most `maxStepsPerFrame` per frame; time beyond the cap is dropped, so a long
// frame cannot make the next one longer. A time scale of 0 runs no steps.
//
// Each step: colliders and bodies registered since the last step are added; every collider
// and body compares its fields and its transform's world version (Transform::worldVersion,
// which covers its parents) with what the simulation has and updates what changed; Bullet
// steps; dynamic bodies write their pose back; then trigger contacts are decided and
// reported. What rests costs little: no broadphase pairs among kinematic and static solids,
// and sleeping kinematic bodies skipped by Bullet's per-body walks. (The Bullet side:
// PhysicsWorldImpl.h.)
//
// Trigger contacts: a pair of colliders is in contact when at least one is a trigger, at
// least one has a rigid body (a collider moving with an ancestor's body counts), they belong
// to different bodies, and their shapes overlap exactly (Bullet's broadphase pairs are only
// candidates). When a contact begins or ends, OnTriggerBegin(other) / OnTriggerEnd(other) is
// called on every enabled component of each collider's object, and of the body's object when
// the body sits on an ancestor, first for one side and then for the other. Reports are
// gathered first and delivered after the step, so hooks may destroy, deactivate or move
// objects; a report whose colliders have left physics meanwhile is not delivered.
// Deactivating an object, disabling a collider or destroying it ends its contacts without an
// end report; if it comes back inside a volume the contact begins again with a begin report.
//
// Bullet facts this relies on: the broadphase's pairs come from bounding boxes; a sensor
// added with default filter groups never meets kinematic bodies, so this world sets its own
// groups; bodies are read through their own world transforms, never a motion state.
//
// Joints (Joint.h) hold bodies together; CollisionGroup.h keeps the bodies of one group from
// colliding with each other. Dynamic bodies sleep when at rest (Bullet's rule: a body, with
// every body jointed to or touching it, slow for two seconds) or fallen below the floor, and
// a sleeping body is left alone (its transform is not written) until something wakes it.
//
// Not here: ray or shape queries, collision callbacks for solid contacts, physics materials,
// interpolation between steps (transforms show the last step's pose).
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/World.h"

#include <cstddef>
#include <limits>
#include <memory>

namespace engine {

class Collider;
class Joint;
class RigidBody;

class PhysicsWorld : public WorldService {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void OnPhase(FramePhase phase) override;

    // Adds `scaledDelta` seconds to the accumulator and runs the steps that are due (see the
    // header comment). Returns how many ran.
    int Advance(float scaledDelta);
    // One fixed step now, with its trigger reports.
    void Step();

    float fixedStep() const { return fixedStep_; }
    void SetFixedStep(float seconds);  // clamped to at least 1e-4 s
    int maxStepsPerFrame() const { return maxSteps_; }
    void SetMaxStepsPerFrame(int steps) { maxSteps_ = steps < 1 ? 1 : steps; }
    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);
    // The floor of the world (default: none, -infinity). A dynamic body that has fallen
    // wholly below it (its bounds' top under the floor) after a step is out of the world: it
    // stops there and sleeps, costing the step nothing, until code moves it, pushes it or
    // changes its fields (or something awake touches it). A game puts the floor where nothing
    // below is seen.
    float floor() const { return floor_; }
    void SetFloor(float y) { floor_ = y; }

    // Whether two colliders are in trigger contact as of the last step.
    bool InContact(const Collider& a, const Collider& b) const;
    std::size_t contactCount() const;
    // Registered (active and enabled) colliders and bodies, including ones that join at the
    // next step.
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    std::size_t jointCount() const;
    uint64_t stepCount() const { return steps_; }

    // Registration, called by the components' enable and disable hooks.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(RigidBody& b);
    void Remove(RigidBody& b);
    void Add(Joint& j);
    void Remove(Joint& j);

    class Impl;

private:
    World& world_;
    float fixedStep_ = 1.0f / 60.0f;
    int maxSteps_ = 8;
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    float floor_ = -std::numeric_limits<float>::infinity();
    double accumulator_ = 0.0;
    uint64_t steps_ = 0;
    std::unique_ptr<Impl> impl_;  // last: it reads the settings above when it is made
};

}  // namespace engine
