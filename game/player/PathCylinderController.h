// PathCylinderController: a base, the cylinder at the end of a path segment.
//
// It is the responder of the base's hurt box. A hit box entering it tells the player above
// that hit box (his PlayerThrowOutcome, on the hit box's object or its ancestors) that he
// entered this base — HandleCylinderEnter with the base's first child node, which identifies
// the base to him (the base object itself when it has no child); leaving it calls
// HandleCylinderExit. A hit box with no player above it is ignored.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

namespace engine {
class Object;
}

namespace game {

class PathCylinderController : public engine::Component, public IHurtboxResponder {
public:
    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    // The node handed to the player: the first child, else the base object.
    engine::Object& BaseNode() const;

    static void Describe(engine::TypeBuilder<PathCylinderController>&) {}
};

}  // namespace game
