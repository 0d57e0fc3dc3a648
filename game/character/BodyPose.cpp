/*
 * Blends poses and turns side-neutral limb amounts into joint angles. The limb helpers overwrite
 * the joint's whole rotation, so a blend meant to act on their result has to come after them.
 */
#include "game/character/BodyPose.h"

namespace game {

namespace {

// +z moves a hanging limb toward +x: outward for the right side, inward for the left.
float OutSign(BodySide side) { return side == BodySide::right ? 1.0f : -1.0f; }

}  // namespace

BodyPose& BodyPose::Blend(const BodyPose& other, float t) {
    // At t = 0.25 an angle of 10 blended toward 30 becomes 15.
    for (std::size_t i = 0; i < kJointCount; ++i) euler[i] += (other.euler[i] - euler[i]) * t;
    hipsOffset += (other.hipsOffset - hipsOffset) * t;
    return *this;
}

BodyPose& BodyPose::Blend(const BodyPose& other, float t, unsigned mask) {
    for (std::size_t i = 0; i < kJointCount; ++i)
        if (mask & (1u << i)) euler[i] += (other.euler[i] - euler[i]) * t;
    // kUpperBody has no hips bit, so a blend with that mask leaves the offset alone.
    if (mask & Bit(hips)) hipsOffset += (other.hipsOffset - hipsOffset) * t;
    return *this;
}

void BodyPose::Arm(BodySide side, float forward, float outward, float twist) {
    float s = OutSign(side);
    // Arm(left, 30, 20, 10) stores (-30, -10, -20); the right side stores (-30, 10, 20).
    euler[side == BodySide::left ? shoulderL : shoulderR] = {-forward, s * twist, s * outward};
}

void BodyPose::Elbow(BodySide side, float bend, float bendOut) {
    euler[side == BodySide::left ? elbowL : elbowR] = {-bend, 0.0f, OutSign(side) * bendOut};
}

void BodyPose::Leg(BodySide side, float forward, float outward) {
    euler[side == BodySide::left ? legL : legR] = {-forward, 0.0f, OutSign(side) * outward};
}

void BodyPose::Knee(BodySide side, float bend) {
    euler[side == BodySide::left ? kneeL : kneeR] = {bend, 0.0f, 0.0f};
}

}  // namespace game
