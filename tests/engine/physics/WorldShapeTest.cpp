/*
 * Checks the pure geometry of boxes, spheres and capsules, without a world or components. A table
 * of pairs worked out by hand sits just inside or just outside contact and is tried in both
 * argument orders. Random boxes and capsules are then compared with a brute-force distance, which
 * covers orientations nobody would write down. The last test checks the axis-aligned bounds.
 */
#include "engine/physics/WorldShape.h"

#include <gtest/gtest.h>

#include <random>

using namespace engine;

namespace {

// The identity rotation, with w as the first argument.
const Quat kNone(1, 0, 0, 0);

// Takes half extents, so Vec3(1) makes a box 2 wide.
WorldShape Box(Vec3 c, Vec3 half, Quat q = kNone) { return WorldShape::Box(c, q, half); }
WorldShape Ball(Vec3 c, float r) { return WorldShape::Sphere(c, r); }
// The points a and b end the core segment; the caps reach a further r beyond them.
WorldShape Pill(Vec3 a, Vec3 b, float r) { return WorldShape::Capsule(a, b, r); }

struct Case {
    const char* name;
    WorldShape s, t;
    bool overlap;
};

}  // namespace

// Contact without depth counts as overlap, as the touching faces and touching spheres show.
TEST(WorldShapeTest, OverlapsExactlyWhereBoundingBoxesWouldNot) {
    const Quat yaw45 = math::AngleAxis(45.0f, math::kUp);
    const Quat roll45 = math::AngleAxis(45.0f, math::kForward);
    // How far a box of half size 1 reaches along an axis once it is turned by 45 degrees onto an
    // edge.
    const float r2 = std::sqrt(2.0f);
    // The near misses are simple distances. A ball at (1.6, 1.6) is sqrt(0.72), about 0.849, from
    // the corner at (1, 1) and misses with radius 0.8; at (1.5, 1.5) it is 0.707 away and hits.
    // The same 0.707 separates the capsule radii 0.7 and 0.72. The yawed boxes lie 2.83 apart
    // along the diagonal, where each reaches only 1.
    const Case cases[] = {
        {"boxes apart", Box({0, 0, 0}, Vec3(1)), Box({2.1f, 0, 0}, Vec3(1)), false},
        {"boxes touching faces", Box({0, 0, 0}, Vec3(1)), Box({2.0f, 0, 0}, Vec3(1)), true},
        {"boxes overlapping", Box({0, 0, 0}, Vec3(1)), Box({1.5f, 1.5f, 0}, Vec3(1)), true},
        // Two diamonds side by side on a diagonal: their bounds overlap, an edge axis separates.
        {"rotated boxes, bounds overlap only", Box({0, 0, 0}, Vec3(1), yaw45), Box({2.0f, 0, 2.0f}, Vec3(1), yaw45), false},
        {"rotated boxes, corner in face", Box({0, 0, 0}, Vec3(1), roll45), Box({r2 + 0.95f, 0, 0}, Vec3(1)), true},
        {"rotated boxes, corner short of face", Box({0, 0, 0}, Vec3(1), roll45), Box({r2 + 1.05f, 0, 0}, Vec3(1)), false},
        // Edge against edge: two boxes crossed at right angles, each rolled onto an edge.
        {"crossed edges apart", Box({0, 0, 0}, Vec3(1, 1, 3), roll45),
         Box({0, 2 * r2 + 0.01f, 0}, Vec3(3, 1, 1), math::AngleAxis(45.0f, math::kRight)), false},
        {"crossed edges touching", Box({0, 0, 0}, Vec3(1, 1, 3), roll45),
         Box({0, 2 * r2 - 0.01f, 0}, Vec3(3, 1, 1), math::AngleAxis(45.0f, math::kRight)), true},
        {"sphere off a box corner", Box({0, 0, 0}, Vec3(1)), Ball({1.6f, 1.6f, 0}, 0.8f), false},
        {"sphere on a box corner", Box({0, 0, 0}, Vec3(1)), Ball({1.5f, 1.5f, 0}, 0.8f), true},
        {"sphere inside a box", Box({0, 0, 0}, Vec3(5)), Ball({1, 1, 1}, 0.1f), true},
        {"spheres apart", Ball({0, 0, 0}, 1), Ball({2.01f, 0, 0}, 1), false},
        {"spheres touching", Ball({0, 0, 0}, 1), Ball({2.0f, 0, 0}, 1), true},
        {"capsule beside a sphere", Pill({0, -1, 0}, {0, 1, 0}, 0.5f), Ball({1.4f, 0.5f, 0}, 0.85f), false},
        {"capsule cap into a sphere", Pill({0, -1, 0}, {0, 1, 0}, 0.5f), Ball({0, 2.3f, 0}, 0.85f), true},
        {"capsule past a box edge", Box({0, 0, 0}, Vec3(1)), Pill({1.5f, 1.5f, -3}, {1.5f, 1.5f, 3}, 0.7f), false},
        {"capsule on a box edge", Box({0, 0, 0}, Vec3(1)), Pill({1.5f, 1.5f, -3}, {1.5f, 1.5f, 3}, 0.72f), true},
        {"capsule through a box", Box({0, 0, 0}, Vec3(1)), Pill({-5, 0.2f, 0.3f}, {5, 0.2f, 0.3f}, 0.01f), true},
        {"capsule ending short of a box", Box({0, 0, 0}, Vec3(1)), Pill({1.3f, 0, 0}, {5, 0, 0}, 0.29f), false},
        {"skew capsules apart", Pill({-1, 0, 0}, {1, 0, 0}, 0.4f), Pill({0, 0.81f, -1}, {0, 0.81f, 1}, 0.4f), false},
        {"skew capsules touching", Pill({-1, 0, 0}, {1, 0, 0}, 0.4f), Pill({0, 0.79f, -1}, {0, 0.79f, 1}, 0.4f), true},
        {"parallel capsules", Pill({0, 0, 0}, {0, 5, 0}, 0.5f), Pill({0.99f, 4, 0}, {0.99f, 9, 0}, 0.5f), true},
        {"capsule of zero length is a sphere", Pill({3, 0, 0}, {3, 0, 0}, 1.0f), Ball({1.1f, 0, 0}, 1.0f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(c.s, c.t), c.overlap) << c.name;
        // The answer must not depend on which shape comes first, even when the two are of
        // different kinds.
        EXPECT_EQ(Overlaps(c.t, c.s), c.overlap) << c.name << " (swapped)";
    }
}

TEST(WorldShapeTest, BoxAgainstCapsuleAgreesWithSampledDistance) {
    // The closest distance between a segment and a box, found by brute force, must be where a
    // capsule around that segment starts to overlap the box.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f), ext(0.2f, 1.5f), ang(0.0f, 360.0f);
    for (int trial = 0; trial < 200; ++trial) {
        Quat q = math::Euler(ang(rng), ang(rng), ang(rng));
        Vec3 half(ext(rng), ext(rng), ext(rng));
        WorldShape box = Box(Vec3(0), half, q);
        Vec3 a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng));
        double best = 1e9;
        for (int i = 0; i <= 4000; ++i) {
            Vec3 p = math::LerpUnclamped(a, b, float(i) / 4000.0f);
            // In the box's own frame the box is axis-aligned, so the distance is the length of
            // what sticks out beyond the half extents. It is zero for a point inside.
            Vec3 l = glm::inverse(q) * p;
            Vec3 excess = glm::max(glm::abs(l) - half, Vec3(0.0f));
            best = std::min(best, double(glm::length(excess)));
        }
        if (best < 0.05) continue;  // through or grazing: nothing to compare
        // Sampling over-estimates the distance by at most half a sample step.
        double slack = 0.5 * glm::length(b - a) / 4000.0 + 1e-4;
        // The sampled distance is never below the true one, so a radius slightly above it has to
        // reach the box. Taking off the slack puts the radius below the true distance. The slack
        // is at most about 0.0014, so the radius stays positive after the skip at 0.05.
        EXPECT_TRUE(Overlaps(box, Pill(a, b, float(best + 1e-4)))) << "trial " << trial;
        EXPECT_FALSE(Overlaps(box, Pill(a, b, float(best - slack - 1e-4)))) << "trial " << trial;
    }
}

TEST(WorldShapeTest, BoundsCoverTheShape) {
    Vec3 lo, hi;
    // A quarter turn about the vertical swaps the x and z half extents to (3, 2, 1): x starts at 1
    // - 3 = -2, and z ends at 3 + 1 = 4.
    Box({1, 2, 3}, Vec3(1, 2, 3), math::AngleAxis(90.0f, math::kUp)).Bounds(lo, hi);
    EXPECT_NEAR(lo.x, -2.0f, 1e-5f);
    EXPECT_NEAR(hi.z, 4.0f, 1e-5f);
    EXPECT_NEAR(hi.y, 4.0f, 1e-5f);
    Pill({0, 0, 0}, {0, 4, 0}, 1).Bounds(lo, hi);
    EXPECT_EQ(lo, Vec3(-1, -1, -1));
    EXPECT_EQ(hi, Vec3(1, 5, 1));
}
