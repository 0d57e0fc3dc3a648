// GemController: a collectible gem on the path.
//
// Every frame the visible model (`graphic`) turns about its own up axis by
// `graphicRotationSpeed` degrees per scaled second. It is the responder of the gem's hurt box:
// when an accepted hit box (the player's) touches it, it raises OnGemCollected with the gem
// root's world position (not the spinning model's), if anyone listens, and then deactivates
// the gem's root object in every case. Nothing brings a collected gem back within an attempt
// (a throw that ends in the water keeps what it picked up); the scene reload of the next
// attempt builds every gem afresh.
// Authored fields: graphic (the model that spins), graphicRotationSpeed (degrees / second).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

namespace game {

class GemController : public engine::Component, public IHurtboxResponder {
public:
    engine::ObjectHandle graphic;      // authored
    float graphicRotationSpeed = 0.0f;  // authored, degrees per scaled second

    void OnUpdate() override;
    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    static void Describe(engine::TypeBuilder<GemController>& t) {
        t.Field("graphic", &GemController::graphic).Field("graphicRotationSpeed", &GemController::graphicRotationSpeed);
    }
};

}  // namespace game
