// LevelStartUI: the overlay shown when a level's scene loads, until its first press.
//
// Shown (its canvas enabled) at creation; OnLevelStarted, raised by the player's first
// accepted press, hides it for the rest of the scene. The canvas is the one on the
// component's own object. Handlers are subscribed in OnCreate for the component's life.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"

#include <cstdint>

namespace game {

class LevelStartUI : public engine::Component {
public:
    engine::Handle<engine::Canvas> canvas;

    static void Describe(engine::TypeBuilder<LevelStartUI>&) {}

    void OnCreate() override;

    // Hides the overlay; the level number is not used.
    void DisableCanvas(int32_t level);
};

}  // namespace game
