/*
 * Checks the engine's rotation, stepping and interpolation helpers against values that can be
 * worked out by hand. Angles are in degrees, and in a product of quaternions the right-hand factor
 * turns the vector first. Comparisons are approximate where rounding can enter and exact where one
 * particular value is required, such as the identity rotation or a target already reached.
 */
#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine;
using namespace engine::math;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, EulerAppliesZThenXThenY) {
    // Turning 90° about y takes forward to right in a left-handed, y-up frame.
    ExpectNear(Euler(0, 90, 0) * kForward, kRight);
    // Pitch 90° about x takes forward down.
    ExpectNear(Euler(90, 0, 0) * kForward, Vec3(0, -1, 0));
    // z first, then x, then y.
    Quat composed = AngleAxis(30, kUp) * AngleAxis(20, kRight) * AngleAxis(10, kForward);
    // Euler takes its angles in the order x, y, z, whereas the product above names y first.
    Quat q = Euler(20, 30, 10);
    // A quaternion and its negative are the same rotation, so the dot product may be near 1 or -1.
    EXPECT_NEAR(std::fabs(glm::dot(q, composed)), 1.0f, 1e-6f);
}

// Poses and recorded runs depend on Euler's exact bits: it is the AngleAxis product, to the
// bit, signed zeros included.
TEST(Math, EulerIsTheAngleAxisProductBitForBit) {
    const Vec3 cases[] = {{0, 0, 0},      {-0.0f, 0, -0.0f}, {20, 30, 10},   {-42.5f, 8.25f, -0.001f},
                          {150, -25, 25}, {88, 0, 0},        {0, -10, 6.5f}, {359.9f, 720, -180}};
    for (const Vec3& e : cases) {
        Quat slow = AngleAxis(e.y, kUp) * AngleAxis(e.x, kRight) * AngleAxis(e.z, kForward);
        Quat fast = Euler(e);
        // Comparing bytes tells 0 from -0, which == on floats would treat as equal.
        EXPECT_EQ(std::memcmp(&slow, &fast, sizeof(Quat)), 0) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 10, 5}, {45, 270, 180}, {89, 0, 0}, {270, 45, 0}};
    for (const Vec3& e : cases) {
        // Rotations are compared, not angles, because different triples can describe one rotation,
        // above all at x = 270, where the y and z turns share an axis.
        Quat back = Euler(EulerAngles(Euler(e)));
        EXPECT_NEAR(Angle(back, Euler(e)), 0.0f, 0.05f) << e.x << "," << e.y << "," << e.z;
        Vec3 angles = EulerAngles(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
    }
}

TEST(Math, LookRotationPointsForwardWithUpNearWorldUp) {
    Quat q = LookRotation(Vec3(1, 0, 1));
    ExpectNear(Forward(q), glm::normalize(Vec3(1, 0, 1)));
    ExpectNear(Up(q), kUp);
    // Parallel to up: still a valid rotation looking along it.
    ExpectNear(Forward(LookRotation(kUp)), kUp);
    // A zero vector has no direction, so the result is the identity. Quat takes w first.
    EXPECT_EQ(LookRotation(Vec3(0)), Quat(1, 0, 0, 0));
}

TEST(Math, SignedAngleFollowsTheAxis) {
    EXPECT_NEAR(SignedAngle(kForward, kRight, kUp), 90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(kRight, kForward, kUp), -90.0f, 1e-4f);
    EXPECT_NEAR(SignedAngle(kForward, kForward, kUp), 0.0f, 1e-4f);
}

TEST(Math, StepTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(MoveTowards(1.0f, 0.0f, 0.3f), 0.7f);
    ExpectNear(MoveTowards(Vec3(0), Vec3(10, 0, 0), 4), Vec3(4, 0, 0));
    ExpectNear(MoveTowards(Vec3(0), Vec3(1, 0, 0), 4), Vec3(1, 0, 0));
    Quat to = Euler(0, 90, 0);
    EXPECT_NEAR(Angle(RotateTowards(Quat(1, 0, 0, 0), to, 30), Quat(1, 0, 0, 0)), 30.0f, 1e-3f);
    // The 100 degree step is longer than the 90 degrees left, so the target itself comes back.
    EXPECT_EQ(RotateTowards(Quat(1, 0, 0, 0), to, 100), to);
}

TEST(Math, ClampsAndInterpolation) {
    EXPECT_FLOAT_EQ(Lerp(0, 10, 1.5f), 10);
    EXPECT_FLOAT_EQ(LerpUnclamped(0, 10, 1.5f), 15);
    EXPECT_FLOAT_EQ(InverseLerp(2, 4, 3), 0.5f);
    // An empty range would divide by zero; it gives 0.
    EXPECT_FLOAT_EQ(InverseLerp(2, 2, 3), 0.0f);
    Color c = HSVToRGB(1.0f / 3.0f, 1, 1);
    EXPECT_NEAR(c.g, 1.0f, 1e-5f);
    EXPECT_NEAR(c.r, 0.0f, 1e-5f);
}

}  // namespace
