// A collider's shape placed in world space, and the exact overlap test between two of them.
//
// Model: three kinds of solid, each closed (its boundary belongs to it): an oriented box
// (centre, unit axes, half extents), a sphere (centre, radius) and a capsule (the points within
// `radius` of the segment a-b). Overlaps() is exact up to float rounding: boxes use the
// separating-axis test, everything else closest distances, so a pair counts as overlapping
// exactly when the solids share a point (touching included). The physics world uses it to
// confirm the broadphase's bounding-box pairs before reporting a trigger contact.
//
// Not here: penetration depth or contact points (Bullet resolves solid contacts), meshes.
#pragma once

#include "engine/math/Math.h"

namespace engine {

struct WorldShape {
    enum class Kind { Box, Sphere, Capsule };

    Kind kind = Kind::Sphere;
    Vec3 center{0.0f};       // box and sphere
    Mat3 axes{1.0f};         // box: columns are its local x, y, z axes (unit length)
    Vec3 halfExtents{0.0f};  // box
    float radius = 0.0f;     // sphere and capsule
    Vec3 a{0.0f}, b{0.0f};   // capsule: ends of the core segment

    static WorldShape Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents);
    static WorldShape Sphere(const Vec3& center, float radius);
    static WorldShape Capsule(const Vec3& a, const Vec3& b, float radius);

    // World-space bounding box.
    void Bounds(Vec3& min, Vec3& max) const;
};

bool Overlaps(const WorldShape& s, const WorldShape& t);

}  // namespace engine
