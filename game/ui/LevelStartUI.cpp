/*
 * Shows this object's canvas at creation and hides it on the level-start event.
 */
#include "game/ui/LevelStartUI.h"

#include "engine/ui/Canvas.h"
#include "game/core/GameEvents.h"

namespace game {

void LevelStartUI::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(true);
    Listen(GameEvents::OnLevelStarted, &LevelStartUI::DisableCanvas);
    Listen(GameEvents::OnTutorialStageChanged, &LevelStartUI::HandleTutorialStageChanged);
}

void LevelStartUI::HandleTutorialStageChanged(TutorialStage stage) {
    // Other stages leave the hint as it is, and nothing in this class turns it back on.
    if (stage != TutorialStage::hold) return;
    if (engine::Object* h = hint.Get()) h->SetActive(false);
}


void LevelStartUI::DisableCanvas(int32_t) {
    if (canvas) canvas->SetEnabled(false);
}

}  // namespace game
