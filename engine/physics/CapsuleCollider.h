// A capsule collider: a cylinder with hemispherical caps along one local axis, `height` from
// tip to tip (caps included; a height below 2 * radius makes a sphere) around `center`.
// The object's scale along the axis scales the height; the larger of the other two axes
// scales the radius.
//
// Authored fields: "center", "radius", "height", "axis" ("x", "y" or "z"), "isTrigger".
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

enum class CapsuleAxis { x = 0, y = 1, z = 2 };

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleAxis axis = CapsuleAxis::y;

    static void Describe(TypeBuilder<CapsuleCollider>& t);
    ColliderShape shape() const override;
};

}  // namespace engine

FF_ENUM_NAMES(engine::CapsuleAxis, {engine::CapsuleAxis::x, "x"}, {engine::CapsuleAxis::y, "y"},
              {engine::CapsuleAxis::z, "z"});
