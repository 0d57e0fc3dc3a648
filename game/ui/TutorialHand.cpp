/*
 * Animates the hand by easing it towards a target height and scale chosen by the current state.
 * Each update passes unscaled time to Step, which takes triggers first, since they may change the
 * state, then moves the hand and finally draws the rings from the same state clock.
 */
#include "game/ui/TutorialHand.h"

#include "engine/anim/Animator.h"
#include "engine/render/Screen.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"

#include <cmath>

namespace game {

namespace {

constexpr float kTwoPi = 2.0f * engine::math::kPi;
constexpr float kRipplePeriod = 0.9f;  // seconds for one ring to grow and fade

}  // namespace

void TutorialHand::OnCreate() {
    animator_ = GetComponent<engine::Animator>();
    // Step writes position and scale as offsets from these, so they are read once; reading them
    // again later would add the current offset to the home position.
    home_ = transform().localPosition();
    homeScale_ = transform().localScale();
    squash_ = 1.0f;
}

// Only the state and its clock restart; height_ and squash_ carry over, so the hand eases on from
// where it was.
void TutorialHand::OnEnable() { Enter(State::hover); }

void TutorialHand::OnUpdate() { Step(world().time().unscaledDeltaTime); }

void TutorialHand::Enter(State s) {
    state_ = s;
    stateTime_ = 0.0f;
}

void TutorialHand::Step(float dt) {
    if (engine::Animator* a = animator_.Get()) {
        // ConsumeTrigger stands first so that a repeated trigger is used up even when its state is
        // already playing.
        if (a->ConsumeTrigger("keepHolding") && state_ != State::press) Enter(State::press);
        if (a->ConsumeTrigger("release") && state_ != State::lift) Enter(State::lift);
    }
    stateTime_ += dt;

    float target = 0.0f, squash = 1.0f;
    switch (state_) {
        case State::hover:
            target = bobHeight * (0.5f + 0.5f * std::sin(kTwoPi * 0.8f * stateTime_));
            break;
        case State::press:
            target = -pressDepth;
            squash = 0.92f;
            break;
        case State::lift:
            target = liftHeight + 0.25f * bobHeight * std::sin(kTwoPi * 0.8f * stateTime_);
            squash = 1.05f;
            break;
    }
    // Presses snap down quickly; lifts spring up a little slower.
    float rate = state_ == State::press ? 14.0f : 8.0f;
    // At 60 fps a press covers 14/60, about 23%, of the remaining distance per frame; the cap at 1
    // stops a long frame from overshooting.
    height_ += (target - height_) * std::min(1.0f, rate * dt);

    float pixels = 1.0f;
    if (auto* canvas = object().GetComponentInParent<engine::Canvas>(true))
        pixels = canvas->ScaleFor(world().Service<engine::Screen>().size());
    transform().SetLocalPosition(home_ * pixels + engine::Vec3(0.0f, height_ * pixels, 0.0f));
    squash_ += (squash - squash_) * std::min(1.0f, 12.0f * dt);
    transform().SetLocalScale(homeScale_ * engine::Vec3(squash_, squash_, 1.0f));

    // Rings spread from under the fingertip while the hand is down, evenly staggered.
    const float n = float(ripples.size());
    for (std::size_t i = 0; i < ripples.size(); ++i) {
        engine::UiImage* img = ripples[i].Get();
        if (!img) continue;
        // With three rings at 0.45 s the phases are 0.5, 0.83 and 0.17.
        float phase = std::fmod(stateTime_ / kRipplePeriod + float(i) / n, 1.0f);
        bool on = state_ == State::press && stateTime_ > 0.1f;
        float grow = 0.4f + 1.4f * phase;
        img->transform().SetLocalScale(engine::Vec3(grow, grow, 1.0f));
        engine::Color c = img->color;
        c.a = on ? 0.85f * (1.0f - phase) : 0.0f;
        img->SetColor(c);
    }
}

}  // namespace game
