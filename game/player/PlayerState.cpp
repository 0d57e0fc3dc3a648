/*
 * Fills the record's tuning from the session's design; without one, defaults stay.
 */
#include "game/player/PlayerState.h"

#include "game/session/Session.h"

namespace game {

void PlayerState::OnCreate() {
    if (const GameDesignAsset* design = world().Service<Session>().design()) playerConfig = design->playerConfig;
}

}  // namespace game
