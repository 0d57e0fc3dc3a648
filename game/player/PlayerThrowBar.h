// PlayerThrowBar: the throw bar, and the release that throws.
//
// While the pointer is held (and the player takes input: throwInputEnabled, not knocked back,
// not in the final minigame) the bar (value(), 0..1) rises from 0 to 1 in the tuning record's
// throwTimerFillDuration seconds, falls back in the same time and so on; the direction is kept
// across presses. OnThrowBarUpdate reports it every held frame. The release hands the value
// to PlayerRun::ThrowPlayer, which starts the run and takes input away until the outcome gives
// it back.
// The level's first accepted press starts the level (LevelFlow::StartLevel: OnLevelStarted).
// The tutorial (saved level 0): the first throw's bar stops rising at tutorialThrowDuration
// seconds of holding; OnTutorialStageChanged reports hold (first frame), keepHolding (the
// press), release (the bar has stopped) and end (the release).
//
// Lifecycle: OnCreate switches multi-touch off and finds the state record and the run on his
// object; OnStart raises OnThrowBarUpdate(0) and, on saved level 0, starts the tutorial.
// OnUpdate reads the pointer. It subscribes to no event.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class PlayerRun;
class PlayerState;

class PlayerThrowBar : public engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // The bar, 0..1: its value while held, and after the release the value thrown.
    float value() const { return normalizedThrowForce_; }
    // The first level's tutorial throw is under way (from the first frame to its release).
    bool isTutorial() const { return isTutorial_; }

    static void Describe(engine::TypeBuilder<PlayerThrowBar>&) {}

private:
    void ThrowPlayerInput();

    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerRun> run_;
    bool isFirstTap_ = true;             // the next accepted press is the level's first
    float pressedTimer_ = 0.0f;          // the hold timer, scaled seconds; not clamped
    float normalizedThrowForce_ = 0.0f;  // the bar, 0..1
    bool fillDirectionUP_ = false;       // the bar is rising (kept across presses)
    bool isTutorial_ = false;
};

}  // namespace game
