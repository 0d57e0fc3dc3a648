/*
 * Describes a capsule's fields and copies them into the common shape.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height).Field("axis", &CapsuleCollider::axis);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s = baseShape(ColliderShape::Kind::Capsule);
    s.radius = radius;
    s.height = height;
    // Relies on CapsuleAxis numbering x, y, z as 0, 1, 2, as ColliderShape::axis expects.
    s.axis = static_cast<int>(axis);
    return s;
}

}  // namespace engine
