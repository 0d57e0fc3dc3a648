/*
 * Keeps the canvas hidden until a level fails, then shows it from a delayed sequence; the retry
 * button reloads through LevelFlow.
 */
#include "game/ui/GameOverUI.h"

#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"

namespace game {

void GameOverUI::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(false);
    Listen(GameEvents::OnLevelFailed, &GameOverUI::EnableCanvas);
}

void GameOverUI::EnableCanvas(int32_t, int32_t) { StartSequence(EnableCanvasCo()); }

engine::Sequence GameOverUI::EnableCanvasCo() {
    co_await engine::Wait(kShowDelay);
    // The handle is tested after the wait, when it is used.
    if (canvas) canvas->SetEnabled(true);
}

void GameOverUI::RetryButton() { LevelFlow::Of(world()).Reload(); }

}  // namespace game
