// LevelCompleted: the screen that ends a completed attempt.
//
// Hidden (canvas disabled, `nextButton` inactive) from the scene's start. On OnLevelCompleted
// (the 0-based index of the level just completed; the score is ignored) it writes
// "Level <index + 1>\nCompleted" and, when `moneyEarnedText` is set, "+<moneyEarned>" of the
// scene's MoneyUI, at once; 0.5 s of scaled time later it shows the canvas, activates the
// celebration (`levelCompletedParticle`) and, when the environment bar's object is active,
// advances it: if that unlocks an environment the bar's own panel and button take the place of
// `nextButton`, which stays hidden; otherwise (or with the bar inactive, not advanced)
// `nextButton` appears. NextButton reloads the scene (LevelFlow::Reload), which plays the level the
// saved record now names: the next one, since completion has advanced it.
// The screen keeps no state between scenes. `levelProgressionBar` is held, not driven.
// Authored fields: nextButton, currentLevelText, moneyEarnedText (may be null),
// levelCompletedParticle, levelProgressionBar, environmentProgressionBar.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"

#include <cstdint>
#include <string>

namespace game {

class EnvironmentProgressionBar;
class LevelProgressionBar;
class MoneyUI;

class LevelCompleted : public engine::Component {
public:
    static constexpr float kShowDelay = 0.5f;

    engine::ObjectHandle nextButton;                                 // authored
    engine::Handle<engine::UiText> currentLevelText;                 // authored
    engine::Handle<engine::UiText> moneyEarnedText;                  // authored, may be null
    engine::ObjectHandle levelCompletedParticle;                     // authored
    engine::Handle<LevelProgressionBar> levelProgressionBar;         // authored, not read
    engine::Handle<EnvironmentProgressionBar> environmentProgressionBar;  // authored
    engine::Handle<engine::Canvas> canvas;                           // the canvas of this object

    static void Describe(engine::TypeBuilder<LevelCompleted>& t);

    void OnCreate() override;
    void OnStart() override;

    // Handler of OnLevelCompleted: the texts now, the screen after kShowDelay.
    void EnableCanvas(int32_t currentLevel, int32_t score);
    // Shows the screen and advances the environment bar.
    void EnableCanvas(int32_t currentLevel);
    void SetupMoneyEarnedText();
    // The next button: starts the next level.
    void NextButton();

    // "Level 1\nCompleted" for the level index 0.
    static std::string LevelText(int32_t currentLevel);

private:
    engine::Sequence EnableCanvasCo(int32_t currentLevel);
    MoneyUI* Money();

    engine::Handle<MoneyUI> money_;
};

}  // namespace game
