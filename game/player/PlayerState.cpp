#include "game/player/PlayerState.h"

#include "game/core/GameDesign.h"

namespace game {

void PlayerState::OnCreate() {
    if (GameDesign* design = GameDesign::Instance()) playerConfig = design->GetPlayerConfig();
}

}  // namespace game
