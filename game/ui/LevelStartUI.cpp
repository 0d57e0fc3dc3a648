#include "game/ui/LevelStartUI.h"

#include "engine/ui/Canvas.h"
#include "game/core/GameEvents.h"

namespace game {

void LevelStartUI::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(true);
    Listen(GameEvents::OnLevelStarted, &LevelStartUI::DisableCanvas);
}


void LevelStartUI::DisableCanvas(int32_t) {
    if (canvas) canvas->SetEnabled(false);
}

}  // namespace game
