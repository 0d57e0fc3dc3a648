// Rigid bodies: what makes colliders move under physics.
//
// Model: a RigidBody on an object makes the solid colliders on that object one body, and
// carries the colliders on descendants that have no body of their own nearer to them (those
// follow their own transforms). A kinematic body (`isKinematic`) is moved by code: physics
// reads its transform every step and pushes dynamic bodies out of its way, but gravity and
// impulses do not move it. A dynamic body is moved by physics: after every step its world
// position and rotation are written to its transform (parents before children); moving its
// transform from code teleports it, keeping its velocity.
// Mass is in kilograms, velocity in units per second, angular velocity in radians per second
// about world axes, impulses in kg * units / s.
//
// Field changes (isKinematic, mass, useGravity, drag, angularDrag) take effect at the next
// physics step. Velocity
// writes and impulses are kept on the component until then, so turning a body dynamic and
// pushing it in the same frame works: AddImpulse checks `isKinematic` as it is at the call.
// A body that becomes kinematic loses its velocity.
//
// Authored fields: "isKinematic", "mass", "useGravity", "drag", "angularDrag".
//
// Sleep: a dynamic body at rest for two seconds (with everything jointed to or touching it)
// sleeps until touched, moved or changed, as does one that sinks below the physics floor.
//
// Not here: forces applied over time, continuous collision detection, sleep thresholds.
// Joints are components of their own (Joint.h).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class PhysicsWorld;
namespace detail { struct BodyRecord; }

// Final: the physics world recognises bodies among an object's components by their exact type.
class RigidBody final : public Component {
public:
    bool isKinematic = false;
    float mass = 1.0f;  // values below a small minimum count as that minimum
    bool useGravity = true;
    // Damping while dynamic, 0..1: the fraction of linear (drag) and angular (angularDrag)
    // velocity lost per second (Bullet's damping; 0 keeps all, as in a vacuum).
    float drag = 0.0f;
    float angularDrag = 0.0f;

    static void Describe(TypeBuilder<RigidBody>& t);

    // As of the last step, or as last written. Kinematic bodies report what was written (zero
    // unless code set it).
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vec3& w);
    // An instantaneous change of momentum through the centre of mass: velocity += impulse / mass.
    // Ignored while the body is kinematic.
    void AddImpulse(const Vec3& impulse);
    // Whether physics has put this dynamic body to sleep as of the last step (at rest, or
    // sunk below the floor: PhysicsWorld.h); false for kinematic bodies and out of physics.
    bool sleeping() const;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    detail::BodyRecord* record_ = nullptr;  // the physics world's, while registered
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    bool velocityWritten_ = false;  // to be pushed to the simulation at the next step
};

}  // namespace engine
