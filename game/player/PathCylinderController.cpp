/*
 * Passes a hit box's entry and exit on to the player above it, naming the base by one of its nodes
 * on entry.
 */
#include "game/player/PathCylinderController.h"

#include "engine/scene/Object.h"
#include "game/player/PlayerThrowOutcome.h"

namespace game {

engine::Object& PathCylinderController::BaseNode() const {
    // A destroyed child may still be in the list, so the first live one is taken.
    for (engine::Object* child : object().children())
        if (!child->destroyed()) return *child;
    return object();
}

void PathCylinderController::GetHitBy(Hitbox& hitbox, Hurtbox&) {
    if (PlayerThrowOutcome* outcome = hitbox.GetComponentInParent<PlayerThrowOutcome>()) outcome->HandleCylinderEnter(BaseNode());
}

void PathCylinderController::TriggerExitBy(Hitbox& hitbox, Hurtbox&) {
    if (PlayerThrowOutcome* outcome = hitbox.GetComponentInParent<PlayerThrowOutcome>()) outcome->HandleCylinderExit();
}

}  // namespace game
