// A sphere collider of `radius` around `center`. Under a non-uniform object scale the radius
// scales by the largest axis, so the sphere stays a sphere that covers the scaled one.
//
// Authored fields: "center", "radius", "isTrigger".
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void Describe(TypeBuilder<SphereCollider>& t);
    ColliderShape shape() const override;
};

}  // namespace engine
