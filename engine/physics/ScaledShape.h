// Shape building (internal to engine/physics): a collider's authored shape under its object's
// world scale, and the two things made from it, the Bullet shape that takes part in the
// simulation and the WorldShape of the exact trigger tests.
//
// Model: the object's lossy scale scales the centre offset (signed) and the extents (by
// magnitude): a box per axis, a sphere's radius by the largest axis, a capsule's height by its
// own axis and its radius by the larger of the other two (a capsule shorter than its two caps
// is a sphere). Bullet shapes get at least kMinExtent in every dimension, since Bullet needs
// some size; the exact tests take the shape as it is, even flat.
//
// Not here: where the shape sits in the simulation (PhysicsWorldSync.cpp), compounds of
// several colliders.
#pragma once

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/WorldShape.h"

class btCollisionShape;

namespace engine {
class Transform;
}

namespace engine::detail {

constexpr float kMinExtent = 1e-4f;

// An object's pose in world space, as physics reads and writes it.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};  // lossy
};

Pose ReadPose(const Transform& t);

// A collider's shape with the object's scale applied, in the object's rotated frame.
struct ScaledShape {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vec3 offset{0.0f};
    Vec3 half{0.5f};
    float radius = 0.5f;
    float halfSegment = 0.0f;  // capsule: half the distance between the cap centres
    int axis = 1;
};

ScaledShape Scale(const ColliderShape& shape, const Vec3& scale);
// A new Bullet shape centred on its own origin (the offset is the caller's to apply).
btCollisionShape* MakeBulletShape(const ScaledShape& s);
// The shape placed at the object's pose.
WorldShape MakeWorldShape(const ScaledShape& s, const Pose& p);

}  // namespace engine::detail
