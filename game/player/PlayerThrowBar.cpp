/*
 * Turns the time the pointer is held into a bar value between 0 and 1 and hands it to the run on
 * release. OnUpdate gates ThrowPlayerInput, where a signed timer and a direction flag together
 * make the bar swing up and down. Both survive between frames, and only the accepted release sets
 * the timer back to 0.
 */
#include "game/player/PlayerThrowBar.h"

#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/session/Session.h"

namespace game {

namespace {

// The fill for a hold of `held` seconds on a bar that fills in `fill`; a bar of no fill time
// reads full rather than dividing by zero (authored fill times are positive).
float Fill(float held, float fill) { return engine::math::Clamp01(fill > 0.0f ? held / fill : 1.0f); }

}  // namespace

void PlayerThrowBar::OnCreate() {
    world().Service<engine::Input>().multiTouchEnabled = false;
    state_ = GetComponent<PlayerState>();
    run_ = GetComponent<PlayerRun>();
}

void PlayerThrowBar::OnStart() {
    GameEvents::OnThrowBarUpdate.Raise(0.0f);
    if (world().Service<Session>().savedLevel() == 0) {
        isTutorial_ = true;
        GameEvents::OnTutorialStageChanged.Raise(TutorialStage::hold);
    }
}

void PlayerThrowBar::OnUpdate() {
    const PlayerState* state = state_.Get();
    // Leaving here touches neither timer nor direction, so the bar stays where it was.
    if (!state || state->isKnockback || state->isMinigame) return;
    ThrowPlayerInput();
}

void PlayerThrowBar::ThrowPlayerInput() {
    const PlayerState& state = *state_;
    if (!state.throwInputEnabled) return;
    const engine::Input& input = world().Service<engine::Input>();
    const float dt = world().time().deltaTime;

    if (input.wentDown()) {
        if (isFirstTap_) {
            isFirstTap_ = false;
            LevelFlow::Of(world()).StartLevel();
        }
        if (isTutorial_) GameEvents::OnTutorialStageChanged.Raise(TutorialStage::keepHolding);
    }

    // The direction starts false, so the first held frame takes the timer to -dt; the bar clamps
    // to 0, which flips the direction, and the rise begins on the next frame.
    if (input.held()) {
        if (fillDirectionUP_) {
            pressedTimer_ += dt;
            if (isTutorial_ && pressedTimer_ >= state.playerConfig.tutorialThrowDuration) {
                // Pinning the timer holds the bar still: with a fill of 1.0 s and a tutorial
                // duration of 0.8 s it stays at 0.8. The release stage is then raised again on
                // every further held frame.
                pressedTimer_ = state.playerConfig.tutorialThrowDuration;
                GameEvents::OnTutorialStageChanged.Raise(TutorialStage::release);
            }
        } else {
            pressedTimer_ -= dt;
        }
        normalizedThrowForce_ = Fill(pressedTimer_, state.playerConfig.throwTimerFillDuration);
        GameEvents::OnThrowBarUpdate.Raise(normalizedThrowForce_);
        if (normalizedThrowForce_ <= 0.0f) fillDirectionUP_ = true;
        else if (normalizedThrowForce_ >= 1.0f) fillDirectionUP_ = false;
    } else if (input.released()) {
        // Passes on the value of the last held frame; the timer is cleared only afterwards, and
        // the value itself is kept for value().
        if (PlayerRun* run = run_.Get()) run->ThrowPlayer(normalizedThrowForce_);
        pressedTimer_ = 0.0f;
        if (isTutorial_) {
            isTutorial_ = false;
            GameEvents::OnTutorialStageChanged.Raise(TutorialStage::end);
        }
    }
}

}  // namespace game
