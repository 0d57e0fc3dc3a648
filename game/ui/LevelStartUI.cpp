#include "game/ui/LevelStartUI.h"

#include "engine/ui/Canvas.h"
#include "game/core/GameEvents.h"

namespace game {

void LevelStartUI::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(true);
    GameEvents::OnLevelStarted.Add(this, &LevelStartUI::DisableCanvas);
}

void LevelStartUI::OnDestroy() { GameEvents::OnLevelStarted.Remove(this, &LevelStartUI::DisableCanvas); }

void LevelStartUI::DisableCanvas(int32_t) {
    if (canvas) canvas->SetEnabled(false);
}

}  // namespace game
