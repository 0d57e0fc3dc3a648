// Colliders: the shapes an object takes part in physics with.
//
// Model: a collider is a box, sphere or capsule in its object's local space, offset by
// `center` and scaled by the object's world (lossy) scale. It is solid, or a trigger
// (`isTrigger`) that only reports contacts. A collider moves with a rigid body: the RigidBody
// on its own object, else the nearest one on an ancestor (see RigidBody.h); without one it is
// static, and is still moved when code moves its transform. Solid colliders on the body's
// own object make up the body's shape; all other colliders follow their own transform.
// Enabling and disabling go through Component::SetEnabled (or the object's active flag):
// a collider takes part in physics only while active and enabled.
//
// Trigger contacts (PhysicsWorld.h) call OnTriggerBegin / OnTriggerEnd on the components of
// both colliders' objects, for pairs where at least one side is a trigger and at least one
// side has a rigid body.
//
// Changes to the fields take effect at the next physics step.
//
// Not here: mesh colliders, physics materials (friction and bounce keep Bullet's defaults).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace engine {

class RigidBody;
class PhysicsWorld;
namespace detail { struct ColliderRecord; }

// What a collider describes, in its object's local space before the object's scale.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    bool isTrigger = false;
    Vec3 center{0.0f};
    Vec3 size{1.0f};      // box: full edge lengths
    float radius = 0.5f;  // sphere and capsule
    float height = 2.0f;  // capsule: end to end, both caps included
    int axis = 1;         // capsule: 0 = x, 1 = y, 2 = z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    Vec3 center{0.0f};  // offset of the shape from the object's origin, in local units
    bool isTrigger = false;

    // The body this collider moves with as of the last physics step; null if static or not
    // yet registered.
    RigidBody* attachedRigidBody() const;

    // The shape as currently authored.
    virtual ColliderShape shape() const = 0;

    void OnEnable() final;
    void OnDisable() final;

protected:
    template <class C> static void DescribeCommon(TypeBuilder<C>& t) {
        t.Field("center", &Collider::center).Field("isTrigger", &Collider::isTrigger);
    }
    ColliderShape baseShape(ColliderShape::Kind kind) const {
        ColliderShape s;
        s.kind = kind;
        s.isTrigger = isTrigger;
        s.center = center;
        return s;
    }

private:
    friend class PhysicsWorld;
    detail::ColliderRecord* record_ = nullptr;  // the physics world's, while registered
};

}  // namespace engine
