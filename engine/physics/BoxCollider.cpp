/*
 * Describes a box's fields and supplies its shape, choosing a size at creation if none was
 * authored.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/scene/LocalBoundsProvider.h"
#include "engine/scene/Object.h"

namespace engine {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon(t);
    t.Field("size", &BoxCollider::size);
}

void BoxCollider::OnCreate() {
    // Only an exact zero in all three axes triggers the fit, which also replaces an authored
    // `center`; a size of (1, 0, 1) is kept.
    if (size == Vec3(0.0f)) FitToBounds();
}

void BoxCollider::FitToBounds() {
    LocalBoundsProvider* provider = GetComponent<LocalBoundsProvider>();
    std::optional<LocalBox> box = provider ? provider->LocalBounds() : std::nullopt;
    center = box ? box->center : Vec3(0.0f);
    size = box ? box->size : Vec3(1.0f);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s = baseShape(ColliderShape::Kind::Box);
    s.size = size;
    return s;
}

}  // namespace engine
