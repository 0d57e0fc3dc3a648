// Hud: the in-game overlay with the throw bar.
//
// The bar's fill image follows every OnThrowBarUpdate (the player raises it each held frame
// and with 0 on his first frame and after each position reset). The overlay hides itself
// for the rest of the scene at the first of level completed, level failed or final
// minigame started; hiding disables the canvas on the Hud's own object, so the component
// keeps listening (a later fill update still moves the hidden bar).
// Handlers are subscribed in OnCreate for the component's life.
//
// Authored field: throwBarFill (the bar's fill image; its fill amount is the bar's value).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"

#include <cstdint>

namespace game {

class FinalMinigame;

class Hud : public engine::Component {
public:
    engine::Handle<engine::Canvas> canvas;          // the canvas of the Hud's object
    engine::Handle<engine::UiImage> throwBarFill;  // authored

    static void Describe(engine::TypeBuilder<Hud>& t) { t.Field("throwBarFill", &Hud::throwBarFill); }

    void OnCreate() override;

    // Sets the fill amount of the bar (the image keeps it in 0..1).
    void UpdateThrowBarFill(float fill);
    // Each hides the overlay and ignores its arguments; one per event payload.
    void DisableCanvas(int32_t level, int32_t score);
    void DisableCanvas(FinalMinigame* finalMinigame);
    void DisableCanvas();
};

}  // namespace game
