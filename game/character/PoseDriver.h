// PoseDriver: poses a character's rig from its animator's parameters, procedurally.
//
// Sits on the object that carries the character's Animator and CharacterRig. Every frame,
// after all per-frame updates (so it sees the parameters the game wrote this frame), it
// reads the animator and sets the rig's joints:
//   - locomotion: an idle stance that blends into a run cycle as the float
//     "Speed Percentage" (0..1) rises; the cycle's pace is `runCyclesPerSecond` times that
//     value, so a run that slows down also strides slower;
//   - the bools "mudWalk" (a heavy wading walk, slow even at a stand), "slide" (a crouched
//     balance on ice) and "falling" (flailing), each faded in and out over `blendSeconds`;
//   - the triggers "jump", "getHit" and "finalPunch" (one-shot moves over the body), "ko"
//     (falls on his back and stays down) and "victory" (a looping flex), and "idleBoss"
//     (turns the idle stance into a boss's flexing stance for good);
//   - the triggers "punchR" and "punchL" on layer 1: a straight punch of that arm over the
//     upper body, weighted by the animator's layer-1 weight (0 hides the punch).
// Triggers are consumed on the frame they are acted on. Time is scaled game time, so slow
// motion slows the moves. A disabled animator leaves every joint alone (to physics, for a
// ragdoll); when it is enabled again the driver starts over from the idle stance.
//
// Authored fields: runCyclesPerSecond, mudCyclesPerSecond, blendSeconds.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/character/BodyPose.h"

namespace engine {
class Animator;
}

namespace game {

class CharacterRig;

class PoseDriver : public engine::Component {
public:
    // Full stride cycles (a step with each foot) per second at "Speed Percentage" 1.
    float runCyclesPerSecond = 2.2f;
    // Stride cycles per second of the mud walk at full speed; a quarter of it at a stand.
    float mudCyclesPerSecond = 0.8f;
    // Seconds to fade a looping state ("mudWalk", "slide", "falling", "ko", "victory") in
    // or out.
    float blendSeconds = 0.2f;

    static void Describe(engine::TypeBuilder<PoseDriver>& t);

    void OnCreate() override;
    void OnLateUpdate() override;

    // Advances the driver by `dt` seconds of game time and poses the rig (what the
    // after-frame update does with the frame's scaled delta).
    void Step(float dt);

    // The pose applied by the last step.
    const BodyPose& pose() const { return pose_; }

    // Durations of the one-shot moves, seconds.
    static constexpr float kJumpSeconds = 0.65f;
    static constexpr float kGetHitSeconds = 0.55f;
    static constexpr float kFinalPunchSeconds = 1.3f;
    static constexpr float kPunchSeconds = 0.4f;
    static constexpr float kKoFallSeconds = 0.7f;

private:
    enum class Action { none, jump, getHit, finalPunch };
    enum class Hold { none, ko, victory };

    // Everything that evolves from frame to frame; a restart resets all of it.
    struct State {
        float time = 0.0f;      // seconds since the driver (re)started
        float runPhase = 0.0f;  // radians
        float mudPhase = 0.0f;  // radians
        float runWeight = 0.0f;
        float mudWeight = 0.0f;
        float slideWeight = 0.0f;
        float fallWeight = 0.0f;
        bool bossIdle = false;

        Hold hold = Hold::none;
        float holdWeight = 0.0f;
        float holdTime = 0.0f;

        Action action = Action::none;
        float actionTime = 0.0f;

        bool punching = false;
        BodySide punchSide = BodySide::right;
        float punchTime = 0.0f;

        bool wasDisabled = false;
    };

    void ReadTriggers(engine::Animator& animator);

    engine::Handle<engine::Animator> animator_;
    engine::Handle<CharacterRig> rig_;
    BodyPose pose_;
    State s_;
};

}  // namespace game
