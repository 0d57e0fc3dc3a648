// LevelStartUI: the overlay shown when a level's scene loads, until its first press.
//
// Shown (its canvas enabled) at creation; OnLevelStarted, raised by the player's first
// accepted press, hides it for the rest of the scene. The canvas is the one on the
// component's own object. Handlers are subscribed in OnCreate for the component's life.
// On the tutorial's level the tutorial gives the first prompt: when it starts (the "hold"
// stage) the overlay's own `hint` is hidden, so the screen says one thing at a time.
// Authored field: hint (the start prompt's object; may be empty).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameEnums.h"

#include <cstdint>

namespace game {

class LevelStartUI : public engine::Component {
public:
    engine::Handle<engine::Canvas> canvas;
    engine::ObjectHandle hint;

    static void Describe(engine::TypeBuilder<LevelStartUI>& t) { t.Field("hint", &LevelStartUI::hint); }

    void OnCreate() override;

    // Hides the overlay; the level number is not used.
    void DisableCanvas(int32_t level);
    void HandleTutorialStageChanged(TutorialStage stage);
};

}  // namespace game
