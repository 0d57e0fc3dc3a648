#include "engine/physics/BoxCollider.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"

namespace engine {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon(t);
    t.Field("size", &BoxCollider::size);
}

void BoxCollider::OnCreate() {
    if (size == Vec3(0.0f)) FitToMesh();
}

void BoxCollider::FitToMesh() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    const MeshPtr* mesh = renderer ? &renderer->DrawMesh() : nullptr;
    if (mesh && *mesh && !(*mesh)->positions.empty()) {
        center = (*mesh)->bounds.center();
        size = (*mesh)->bounds.size();
    } else {
        center = Vec3(0.0f);
        size = Vec3(1.0f);
    }
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s = baseShape(ColliderShape::Kind::Box);
    s.size = size;
    return s;
}

}  // namespace engine
