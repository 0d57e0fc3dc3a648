/*
 * Checks a joint's authored limits, records how its object sits relative to the nearest ancestor
 * with a rigid body, and registers the joint with the physics world. OnCreate captures the
 * connected body and rest pose; enabling and disabling only add or remove the joint there.
 * AxisFrame turns the authored axis into a rotation on each call, so it follows later changes to
 * `kind` and `axis`.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"

#include <cmath>
#include <string>

namespace engine {

void Joint::Describe(TypeBuilder<Joint>& t) {
    t.Field("kind", &Joint::kind)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("swingLimit", &Joint::swingLimit)
        .Field("twistLimit", &Joint::twistLimit)
        .Field("minAngle", &Joint::minAngle)
        .Field("maxAngle", &Joint::maxAngle);
}

bool Joint::CheckFields(LoadContext& ctx) const {
    auto text = [](float v) { return Json(v).dump(); };
    auto degrees = [&](const char* field, float v, float lo, float hi) {
        return CheckField(ctx, std::isfinite(v) && v >= lo && v <= hi, field,
                          "must be from " + text(lo) + " to " + text(hi) + " degrees, got " + text(v));
    };
    bool ok = CheckField(ctx, std::isfinite(glm::dot(axis, axis)) && glm::length(axis) > 1e-6f, "axis",
                         "must be a direction (not zero)");
    // The check stands left of `&& ok` so that it runs, and can report its field, even after an
    // earlier failure.
    ok = degrees("swingLimit", swingLimit, 0.0f, 180.0f) && ok;
    ok = degrees("twistLimit", twistLimit, 0.0f, 180.0f) && ok;
    ok = degrees("minAngle", minAngle, -180.0f, 180.0f) && ok;
    ok = degrees("maxAngle", maxAngle, -180.0f, 180.0f) && ok;
    // Written as a negation so that a NaN limit, already refused above, passes here.
    ok = CheckField(ctx, !(minAngle > maxAngle), "maxAngle",
                    "must not be below minAngle (" + text(minAngle) + "), got " + text(maxAngle)) &&
         ok;
    return ok;
}

Quat Joint::AxisFrame() const {
    const Vec3 from = kind == JointKind::hinge ? math::kForward : math::kRight;
    const float length = glm::length(axis);
    const Vec3 to = length > 1e-6f ? axis / length : from;
    const float d = glm::dot(from, to);
    // Near d = -1 both 1 + d and the cross product vanish, leaving nothing to normalize below.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis across `from`.
        const Vec3 across = std::fabs(from.x) < 0.9f ? math::kRight : math::kUp;
        return Quat(0.0f, glm::normalize(glm::cross(from, across)));
    }
    const Vec3 c = glm::cross(from, to);
    // (1 + d, cross) normalized is the shortest rotation between unit vectors: x onto y gives (1,
    // 0, 0, 1), a quarter turn about z.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

void Joint::OnCreate() {
    connected_.Reset();
    // The rest pose in the connected object's space is the chain of local poses up to it.
    Mat4 matrix = transform().localMatrix();
    Quat rotation = transform().localRotation();
    for (const Object* o = object().parent(); o; o = o->parent()) {
        // Tested before this ancestor's own pose is multiplied in, so the matrix ends in its local
        // space.
        if (RigidBody* body = o->GetComponent<RigidBody>()) {
            connected_ = body;
            restMatrix_ = matrix;
            restRotation_ = glm::normalize(rotation);
            return;
        }
        matrix = o->transform().localMatrix() * matrix;
        rotation = o->transform().localRotation() * rotation;
    }
}

bool Joint::acting() const { return record_ && record_->constraint != nullptr; }

void Joint::OnEnable() { world().Service<PhysicsWorld>().Add(*this); }

void Joint::OnDisable() {
    if (auto* p = world().FindService<PhysicsWorld>()) p->Remove(*this);
}

}  // namespace engine
