/*
 * Passes hit-box contacts on to the player above the hit box.
 */
#include "game/player/PathCylinderController.h"

#include "engine/scene/Object.h"
#include "game/player/PlayerController.h"

namespace game {

engine::Object& PathCylinderController::BaseNode() const {
    // Children already marked destroyed are skipped. The player compares this node by address, so
    // one base must keep giving the same node.
    for (engine::Object* child : object().children())
        if (!child->destroyed()) return *child;
    return object();
}

void PathCylinderController::GetHitBy(Hitbox& hitbox, Hurtbox&) {
    if (PlayerController* player = hitbox.GetComponentInParent<PlayerController>()) player->HandleCylinderEnter(BaseNode());
}

void PathCylinderController::TriggerExitBy(Hitbox& hitbox, Hurtbox&) {
    if (PlayerController* player = hitbox.GetComponentInParent<PlayerController>()) player->HandleCylinderExit();
}

}  // namespace game
