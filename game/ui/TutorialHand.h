// TutorialHand: the tutorial's pointing hand, animated from its animator's two triggers.
//
// Sits on the hand's own object, next to the Animator that TutorialCanvas sets triggers on.
//   hover        (the start, and whenever the object is activated again): the hand bobs
//                gently above the screen, inviting a press;
//   "keepHolding" the hand sinks onto the screen, squashed a little, and rings ripple out
//                from under the fingertip for as long as it stays there;
//   "release"    the hand springs up off the screen and floats there.
// Triggers are consumed when seen; a trigger for the state already playing (the tutorial
// sets "release" on every held frame) keeps it going without restarting it.
// The hand moves its own object's local position (offsets in reference pixels, scaled like
// the canvas it is drawn on) and scale, both relative to the authored ones; the ripples are
// images whose scale and alpha it drives. Time is real time, so the hint keeps moving
// whatever the game's time scale.
//
// Authored fields: ripples (images), bobHeight, pressDepth, liftHeight (reference pixels).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiImage.h"

#include <vector>

namespace game {

class TutorialHand : public engine::Component {
public:
    enum class State { hover, press, lift };

    std::vector<engine::Handle<engine::UiImage>> ripples;  // authored
    float bobHeight = 14.0f;
    float pressDepth = 22.0f;
    float liftHeight = 70.0f;

    static void Describe(engine::TypeBuilder<TutorialHand>& t) {
        t.Field("ripples", &TutorialHand::ripples)
            .Field("bobHeight", &TutorialHand::bobHeight)
            .Field("pressDepth", &TutorialHand::pressDepth)
            .Field("liftHeight", &TutorialHand::liftHeight);
    }

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

    // Advances the animation by `dt` seconds (what the per-frame update does with the
    // frame's real delta).
    void Step(float dt);
    State state() const { return state_; }

private:
    void Enter(State s);

    engine::Handle<engine::Animator> animator_;
    engine::Vec3 home_{0.0f};       // the authored local position, in reference pixels
    engine::Vec3 homeScale_{1.0f};  // the authored local scale; the press squashes it
    float squash_ = 1.0f;
    State state_ = State::hover;
    float stateTime_ = 0.0f;
    float height_ = 0.0f;  // current offset, reference pixels
};

}  // namespace game
