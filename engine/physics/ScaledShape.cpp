/*
 * Scale folds the object's scale into an authored shape's sizes and offset, and both builders
 * start from that result. MakeBulletShape ignores the offset, while MakeWorldShape applies it with
 * the pose's position and rotation. Neither reads a scale again, so the ScaledShape must already
 * carry the pose's scale.
 */
#include "engine/physics/ScaledShape.h"

#include "engine/physics/BulletMath.h"
#include "engine/scene/Transform.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine::detail {

Pose ReadPose(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

ScaledShape Scale(const ColliderShape& d, const Vec3& scale) {
    ScaledShape s;
    Vec3 a = glm::abs(scale);
    s.kind = d.kind;
    s.offset = d.center * scale;
    switch (d.kind) {
        case ColliderShape::Kind::Box: s.half = glm::abs(d.size * a) * 0.5f; break;
        case ColliderShape::Kind::Sphere: s.radius = std::fabs(d.radius) * std::max({a.x, a.y, a.z}); break;
        case ColliderShape::Kind::Capsule: {
            s.axis = math::Clamp(d.axis, 0, 2);
            // The two axes across the capsule: axis 1 gives 2 and 0.
            int o1 = (s.axis + 1) % 3, o2 = (s.axis + 2) % 3;
            s.radius = std::fabs(d.radius) * std::max(a[o1], a[o2]);
            // Height includes the caps: at scale 1, height 2 and radius 0.5 leave 0.5; height 1
            // leaves 0.
            s.halfSegment = std::max(0.0f, std::fabs(d.height) * a[s.axis] * 0.5f - s.radius);
            break;
        }
    }
    return s;
}

btCollisionShape* MakeBulletShape(const ScaledShape& s) {
    switch (s.kind) {
        // Bullet takes half extents, so the minimum applies to the half size.
        case ColliderShape::Kind::Box: return new btBoxShape(ToBt(glm::max(s.half, Vec3(kMinExtent))));
        case ColliderShape::Kind::Sphere: return new btSphereShape(std::max(s.radius, kMinExtent));
        case ColliderShape::Kind::Capsule: {
            // Bullet's capsule height is the distance between cap centres, without the caps.
            float r = std::max(s.radius, kMinExtent), h = 2.0f * s.halfSegment;
            if (h <= 0.0f) return new btSphereShape(r);
            if (s.axis == 0) return new btCapsuleShapeX(r, h);
            if (s.axis == 2) return new btCapsuleShapeZ(r, h);
            return new btCapsuleShape(r, h);
        }
    }
    return new btSphereShape(kMinExtent);
}

WorldShape MakeWorldShape(const ScaledShape& s, const Pose& p) {
    Vec3 c = p.position + p.rotation * s.offset;
    switch (s.kind) {
        case ColliderShape::Kind::Box: return WorldShape::Box(c, p.rotation, s.half);
        case ColliderShape::Kind::Sphere: return WorldShape::Sphere(c, s.radius);
        case ColliderShape::Kind::Capsule: {
            Vec3 axis(0.0f);
            axis[s.axis] = 1.0f;
            // From the centre to one cap centre; zero for a capsule that is only a sphere.
            Vec3 d = p.rotation * axis * s.halfSegment;
            return WorldShape::Capsule(c - d, c + d, s.radius);
        }
    }
    return WorldShape::Sphere(c, 0.0f);
}

}  // namespace engine::detail
