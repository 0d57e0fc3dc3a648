/*
 * Runs the level-completed screen. The completion event fills in the texts at once and starts a
 * sequence, which after a delay turns on the canvas and the particle and lets the environment bar
 * animate. The bar's answer decides whether the next button appears.
 */
#include "game/ui/LevelCompleted.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "game/ui/LevelProgressionBar.h"
#include "game/ui/MoneyUI.h"

namespace game {

void LevelCompleted::Describe(engine::TypeBuilder<LevelCompleted>& t) {
    t.Field("nextButton", &LevelCompleted::nextButton)
        .Field("currentLevelText", &LevelCompleted::currentLevelText)
        .Field("moneyEarnedText", &LevelCompleted::moneyEarnedText)
        .Field("levelCompletedParticle", &LevelCompleted::levelCompletedParticle)
        .Field("levelProgressionBar", &LevelCompleted::levelProgressionBar)
        .Field("environmentProgressionBar", &LevelCompleted::environmentProgressionBar);
}

void LevelCompleted::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(false);
    if (engine::Object* button = nextButton.Get()) button->SetActive(false);
    // The cast picks the two-argument overload, which handles the event; the one-argument overload
    // shows the screen after the wait.
    Listen(GameEvents::OnLevelCompleted, static_cast<void (LevelCompleted::*)(int32_t, int32_t)>(&LevelCompleted::EnableCanvas));
}

void LevelCompleted::OnStart() { money_ = world().FindFirst<MoneyUI>(); }

MoneyUI* LevelCompleted::Money() {
    // Found on the first frame; a completion before it (in tests) looks once more.
    if (!money_) money_ = world().FindFirst<MoneyUI>();
    return money_.Get();
}

std::string LevelCompleted::LevelText(int32_t currentLevel) {
    // Levels count from 0, so level 0 reads "Level 1". Widening to 64 bits first keeps the + 1
    // from overflowing at the largest int32_t.
    return "Level " + std::to_string(int64_t(currentLevel) + 1) + "\nCompleted";
}

void LevelCompleted::EnableCanvas(int32_t currentLevel, int32_t) {
    if (engine::UiText* text = currentLevelText.Get()) text->SetText(LevelText(currentLevel));
    // The amount is read at the event, so a change to moneyEarned during the delay does not reach
    // the text.
    SetupMoneyEarnedText();
    StartSequence(EnableCanvasCo(currentLevel));
}

void LevelCompleted::SetupMoneyEarnedText() {
    engine::UiText* text = moneyEarnedText.Get();
    if (!text) return;
    const MoneyUI* money = Money();
    // Without a MoneyUI in the world the text reads "+0".
    text->SetText("+" + std::to_string(money ? money->moneyEarned : 0));
}

engine::Sequence LevelCompleted::EnableCanvasCo(int32_t currentLevel) {
    co_await engine::Wait(kShowDelay);
    EnableCanvas(currentLevel);
}

void LevelCompleted::EnableCanvas(int32_t currentLevel) {
    if (canvas) canvas->SetEnabled(true);
    if (engine::Object* particle = levelCompletedParticle.Get()) particle->SetActive(true);
    EnvironmentProgressionBar* bar = environmentProgressionBar.Get();
    // The tests run left to right, so a missing or inactive bar is never animated and counts as no
    // unlock.
    const bool unlocked = bar && bar->object().activeInHierarchy() && bar->AnimateProgressionBar(currentLevel);
    // After an unlock the next button stays hidden, and the player goes on from the button of the
    // bar's unlock panel.
    if (!unlocked)
        if (engine::Object* button = nextButton.Get()) button->SetActive(true);
}

void LevelCompleted::NextButton() { LevelFlow::Of(world()).Reload(); }

}  // namespace game
