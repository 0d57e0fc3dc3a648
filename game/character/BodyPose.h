// BodyPose: one procedural pose of a character built from primitive parts.
//
// A pose is an offset from the rig's rest pose: for every joint a rotation given as Euler
// angles in degrees (applied z, x, y, like every Euler angle of the engine) on top of the
// joint's rest rotation, plus a translation of the hips in the body's local units. The zero
// pose is the rest pose as authored. Poses blend component by component, which is exact for
// the single-axis swings the pose driver produces and close enough for the small mixed ones.
//
// Sign conventions, for a limb hanging down from its joint in the left-handed engine frame
// (x right, y up, z forward): +x swings it backward (so a forward swing of a leg or an arm
// is -x and a knee bending the shin back is +x); +z moves it toward +x; +y turns it to the
// right. The helpers below take "forward" and "outward" amounts and mirror them per side,
// so the drivers can describe a pose the same way for both sides of the body.
#pragma once

#include "engine/math/Math.h"

#include <array>
#include <cstddef>

namespace game {

enum class BodySide { left, right };

struct BodyPose {
    enum Joint : std::size_t {
        hips,
        spine,
        head,
        shoulderL,
        shoulderR,
        elbowL,
        elbowR,
        legL,
        legR,
        kneeL,
        kneeR,
        kJointCount
    };

    std::array<engine::Vec3, kJointCount> euler{};  // degrees, offsets from the rest rotation
    engine::Vec3 hipsOffset{0.0f};                   // offset from the rest position of the hips

    // this = this + (other - this) * t, for every joint (t is not clamped).
    BodyPose& Blend(const BodyPose& other, float t);
    // The same, limited to the joints whose bit is set in `mask` (bit i = joint i); the hips
    // offset blends when the hips bit is set.
    BodyPose& Blend(const BodyPose& other, float t, unsigned mask);

    static constexpr unsigned Bit(Joint j) { return 1u << j; }
    // Arms and spine: what a punch moves.
    static constexpr unsigned kUpperBody =
        (1u << spine) | (1u << head) | (1u << shoulderL) | (1u << shoulderR) | (1u << elbowL) | (1u << elbowR);

    // ---- side-aware helpers (degrees) ----
    // Upper arm: `forward` raises it in front (negative swings it behind), `outward` raises it
    // to the side away from the body, `twist` turns it about its own length (outward positive).
    void Arm(BodySide side, float forward, float outward, float twist = 0.0f);
    // Elbow: `bend` folds the forearm forward; `bendOut` folds it away from the body in the
    // plane of an arm raised to the side (a raised forearm in a biceps flex).
    void Elbow(BodySide side, float bend, float bendOut = 0.0f);
    // Thigh: `forward` lifts it in front, `outward` spreads it to the side.
    void Leg(BodySide side, float forward, float outward = 0.0f);
    // Knee: `bend` folds the shin back.
    void Knee(BodySide side, float bend);
};

}  // namespace game
