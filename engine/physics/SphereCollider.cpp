/*
 * Registers the sphere's radius as a field and copies it unscaled into the shape; Scale later
 * drops its sign.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &SphereCollider::radius);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s = baseShape(ColliderShape::Kind::Sphere);
    s.radius = radius;
    return s;
}

}  // namespace engine
