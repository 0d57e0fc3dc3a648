/*
 * Turns a gem's graphic a little each frame and, on a hit, announces the gem's position and
 * switches the gem off.
 */
#include "game/level/GemController.h"

#include "engine/math/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"

namespace game {

void GemController::OnUpdate() {
    engine::Object* model = graphic.Get();
    if (!model) return;
    engine::Transform& t = model->transform();
    // About its own up axis: a turn applied after (inside) its local rotation.
    const float degrees = graphicRotationSpeed * world().time().deltaTime;
    // Scaling by the frame time keeps the pace even: a speed of 90 over a 0.02 s frame turns it
    // 1.8 degrees.
    t.SetLocalRotation(t.localRotation() * engine::math::AngleAxis(degrees, engine::math::kUp));
}

void GemController::GetHitBy(Hitbox&, Hurtbox&) {
    // Raised before the gem is deactivated, so listeners run while it is still active.
    if (!GameEvents::OnGemCollected.empty()) GameEvents::OnGemCollected.Raise(transform().position());
    object().SetActive(false);
}

void GemController::TriggerExitBy(Hitbox&, Hurtbox&) {}

}  // namespace game
