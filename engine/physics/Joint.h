// Joints: a rigid body held to the body above it, turning within limits.
//
// Model: a Joint on an object with a RigidBody ties that body to the nearest RigidBody on an
// ancestor object (the connected body) at a pivot, `anchor` in the object's local units. The
// two bodies keep the pivot together; they turn about it within the limits, measured from
// the rest pose: how the two objects sat when the joint was created (a template copy's
// authored pose). A cone-twist joint lets the object's `axis` swing anywhere within a cone of
// `swingLimit` degrees around its rest direction and twist about itself by up to
// `twistLimit` degrees either way (a neck, a shoulder, a hip); a hinge turns only about
// `axis`, from `minAngle` to `maxAngle` degrees (an elbow, a knee; angles follow the
// rotation convention of math::AngleAxis about `axis`, in the object's rest frame).
// The joint acts while it is enabled, both bodies are in physics and at least one of them is
// dynamic; it comes and goes with them (a ragdoll's bones turning dynamic bring their joints
// in at the next physics step). Jointed bodies still collide with each other unless a
// CollisionGroup keeps them apart, as it does for the parts of one ragdoll.
//
// Authored fields: "kind" ("coneTwist" or "hinge"), "anchor", "axis", "swingLimit",
// "twistLimit", "minAngle", "maxAngle" (degrees). Limits are checked when content loads.
//
// Not here: joints to an arbitrary body or to the world, motors, springs, breaking, limits
// of different sizes in the two swing directions.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

class PhysicsWorld;
class RigidBody;
namespace detail { struct JointRecord; }

enum class JointKind { coneTwist, hinge };

class Joint final : public Component {
public:
    JointKind kind = JointKind::coneTwist;
    Vec3 anchor{0.0f};           // the pivot, local units
    Vec3 axis{0.0f, 1.0f, 0.0f};  // local; the twist axis of a cone-twist, the hinge's axis
    float swingLimit = 45.0f;     // cone-twist: 0..180 degrees
    float twistLimit = 20.0f;     // cone-twist: 0..180 degrees either way
    float minAngle = -90.0f;      // hinge: -180..maxAngle degrees
    float maxAngle = 90.0f;       // hinge: minAngle..180 degrees

    static void Describe(TypeBuilder<Joint>& t);
    bool CheckFields(LoadContext& ctx) const;

    // Finds the connected body and records the rest pose: how the two objects sit now.
    void OnCreate() override;
    void OnEnable() final;
    void OnDisable() final;

    // The body on an ancestor this joint holds on to (found at creation); empty without one,
    // and then the joint never acts.
    RigidBody* connectedBody() const { return connected_.Get(); }
    // Whether the joint holds its bodies together as of the last physics step.
    bool acting() const;

    // The joint's frame in its own object's local space (no scale): the pivot and the
    // rotation that carries the frame's reference axis onto `axis` (x for a cone-twist, z for
    // a hinge, as Bullet measures them).
    Quat AxisFrame() const;

private:
    friend class PhysicsWorld;
    detail::JointRecord* record_ = nullptr;  // the physics world's, while registered
    Handle<RigidBody> connected_;
    // How this object sat in the connected object's space at rest: its local-to-connected
    // matrix (for the pivot) and its rotation relative to the connected object's. The joint's
    // own fields are read only when it is built, so they may be set after creation.
    Mat4 restMatrix_{1.0f};
    Quat restRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

FF_ENUM_NAMES(engine::JointKind, {engine::JointKind::coneTwist, "coneTwist"}, {engine::JointKind::hinge, "hinge"});
