/*
 * Makes the level scene's overlays reachable by name: component types for content, operations for
 * buttons, and two state sections for scripts. The string keys are separate from the C++ names, so
 * renaming a class here does not rename what content and scripts ask for. The section functions
 * keep no state of their own and only read the world they are handed.
 */
#include "game/ui/OverlayTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiMethods.h"
#include "engine/ui/UiText.h"
#include "game/core/RunnerState.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/Hud.h"
#include "game/ui/LevelCompleted.h"
#include "game/ui/LevelProgressionBar.h"
#include "game/ui/LevelStartUI.h"
#include "game/ui/MoneyUI.h"
#include "game/ui/TutorialCanvas.h"
#include "game/ui/TutorialHand.h"

namespace game {

namespace {

// `--state` sections of the overlays: which are shown and what a script can press, and the
// money of the attempt.
nlohmann::json OverlaysSection(engine::World& world) {
    nlohmann::json shown = nlohmann::json::array();
    for (engine::Canvas* canvas : world.FindAll<engine::Canvas>())
        if (canvas->visible()) shown.push_back(canvas->object().name());
    nlohmann::json buttons = nlohmann::json::array();
    for (engine::UiButton* button : world.FindAll<engine::UiButton>()) {
        const engine::Canvas* canvas = button->GetComponentInParent<engine::Canvas>();
        // A button counts as pressable only if it is enabled, interactable and under a visible
        // canvas; one with no canvas above it is left out. Names are not made unique, so two
        // buttons with the same name give two entries.
        if (button->enabled() && button->interactable && canvas && canvas->visible())
            buttons.push_back(button->object().name());
    }
    nlohmann::json state = {{"visible", shown}, {"buttons", buttons}};
    // The key is absent when the scene has no such bar, and false when the bar exists but its
    // panel is missing or inactive.
    if (const EnvironmentProgressionBar* bar = world.FindFirst<EnvironmentProgressionBar>()) {
        const engine::Object* panel = bar->envUnlockedContainer.Get();
        state["envUnlockedPanel"] = panel && panel->activeInHierarchy();
    }
    return state;
}

nlohmann::json MoneySection(engine::World& world) {
    const MoneyUI* money = world.FindFirst<MoneyUI>();
    // Becomes a JSON null, which a script can tell apart from a counter that stands at zero.
    if (!money) return nullptr;
    const engine::UiText* counter = money->moneyCounter.Get();
    // A landing moves one gem from iconsInFlight to moneyEarned, so 3 earned with 2 in flight
    // means five icons were launched. The counter is the text on screen, empty if there is no text
    // component.
    return {{"moneyEarned", money->moneyEarned},
            {"iconsInFlight", money->iconsInFlight()},
            {"counter", counter ? counter->text : std::string()}};
}

}  // namespace

void RegisterOverlayTypes(engine::TypeRegistry& registry) {
    registry.Register<Hud>("Hud");
    registry.Register<LevelStartUI>("LevelStartUI");
    registry.Register<TutorialCanvas>("TutorialCanvas");
    registry.Register<TutorialHand>("TutorialHand");
    registry.Register<MoneyUI>("MoneyUI");
    registry.Register<LevelCompleted>("LevelCompleted");
    registry.Register<GameOverUI>("GameOverUI");
    registry.Register<LevelProgressionBar>("LevelProgressionBar");
    registry.Register<EnvironmentProgressionBar>("EnvironmentProgressionBar");

    engine::UiMethods& methods = engine::UiMethods::Global();
    // The type name is part of the key, which keeps the two NextButton operations apart.
    methods.Register<LevelCompleted>("LevelCompleted", "NextButton", &LevelCompleted::NextButton);
    methods.Register<GameOverUI>("GameOverUI", "RetryButton", &GameOverUI::RetryButton);
    methods.Register<EnvironmentProgressionBar>("EnvironmentProgressionBar", "NextButton",
                                                &EnvironmentProgressionBar::NextButton);

    RunnerState::SetSection("overlays", OverlaysSection);
    RunnerState::SetSection("money", MoneySection);
}

}  // namespace game
