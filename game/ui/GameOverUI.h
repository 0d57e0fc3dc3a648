// GameOverUI: the screen that ends a failed attempt.
//
// Hidden from the scene's start; shown 1 s of scaled time after OnLevelFailed (both arguments
// are ignored) and kept until the scene reloads. Its retry button calls RetryButton, which
// reloads the scene (LevelFlow::Reload): the saved level did not advance, so the same level is
// played again. The attempt's money has been banked by MoneyUI on the same event.
// No authored fields: the canvas on this object is taken when the component is created.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"

#include <cstdint>

namespace game {

class GameOverUI : public engine::Component {
public:
    static constexpr float kShowDelay = 1.0f;

    engine::Handle<engine::Canvas> canvas;  // the canvas of this object

    static void Describe(engine::TypeBuilder<GameOverUI>&) {}

    void OnCreate() override;

    // Handler of OnLevelFailed: shows the screen after kShowDelay.
    void EnableCanvas(int32_t currentLevel, int32_t score);
    // The retry button: plays the same level again.
    void RetryButton();

private:
    engine::Sequence EnableCanvasCo();
};

}  // namespace game
