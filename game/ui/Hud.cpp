/*
 * Keeps the throw bar's fill in step with its event and hides the overlay when the level ends or
 * the final minigame starts. The handlers with arguments forward to the plain DisableCanvas, so
 * hiding is done in one place and may be repeated.
 */
#include "game/ui/Hud.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "game/core/GameEvents.h"

namespace game {

namespace {
using LevelHandler = void (Hud::*)(int32_t, int32_t);
using MinigameHandler = void (Hud::*)(FinalMinigame*);
}  // namespace

void Hud::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(true);
    Listen(GameEvents::OnThrowBarUpdate, &Hud::UpdateThrowBarFill);
    // DisableCanvas has three overloads; the cast picks the one that fits the event's arguments.
    Listen(GameEvents::OnLevelCompleted, static_cast<LevelHandler>(&Hud::DisableCanvas));
    Listen(GameEvents::OnLevelFailed, static_cast<LevelHandler>(&Hud::DisableCanvas));
    Listen(GameEvents::OnFinalMinigameTriggered, static_cast<MinigameHandler>(&Hud::DisableCanvas));
}


void Hud::UpdateThrowBarFill(float fill) {
    if (throwBarFill) throwBarFill->SetFillAmount(fill);
}

void Hud::DisableCanvas(int32_t, int32_t) { DisableCanvas(); }

void Hud::DisableCanvas(FinalMinigame*) { DisableCanvas(); }

void Hud::DisableCanvas() {
    if (canvas) canvas->SetEnabled(false);
}

}  // namespace game
