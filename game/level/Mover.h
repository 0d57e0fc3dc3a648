// Mover: moves and turns a target object back and forth around its starting pose.
//
// The motion is one phase, `current`, shared by the translation and the rotation. Each
// frame the phase advances by speed × scaled delta and wraps: above P = 1 + translationDelay
// it comes back by whole multiples of P into (0, P]; below 0 by whole multiples of 1 into
// [0, 1) (a negative speed wraps by 1, so the pause belongs to positive speeds). The pose
// reads the phase clamped to 0..1, so while it lies in (1, P] the target holds the pose of
// phase 1: the pause sits at the end of every cycle, and one cycle lasts P / speed seconds.
// For a phase t, with a = shape(translationType, t) and b = shape(rotationType, t):
//     position = centre + a × (centreRotation × translationAmplitude)
//     rotation = centreRotation × Euler(b × rotationAmplitude)
// so the amplitudes are measured in the target's starting axes. The shapes (x in 0..1):
//     Linear  1 − 4|x − 0.5|   triangle: −1, 0, 1, 0, −1 at 0, 0.25, 0.5, 0.75, 1
//     Smooth  −cos 2πx          the same five values, eased
//     Loop    2x − 1            a ramp from −1 to 1, then a jump back
// The authored pose of the target is therefore the middle of its motion (shape value 0).
//
// Start rule: with playAnimationOnAwake the motion runs from creation; otherwise it waits
// for OnLevelStarted (the level's first press). Either way, on its first frame the mover
// captures the target's world pose as the centre and places the target at its starting
// phase, so a waiting obstacle already shows its first pose.
// Content checks: translationDelay > −1 (P > 0) and current within 0..1.
// Without a target nothing happens.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>
#include <cstdint>

namespace game {

class Mover : public engine::Component {
public:
    enum class MovementType : int32_t { Linear = 0, Smooth = 1, Loop = 2 };
    using ShapeFunction = float (*)(float);

    static float Linear(float x);
    static float Smooth(float x);
    static float Loop(float x);
    // The shape function of each MovementType, by its value.
    static constexpr std::array<ShapeFunction, 3> movFunction = {&Mover::Linear, &Mover::Smooth, &Mover::Loop};
    // movFunction[type](x); a value outside the enumeration reads as Linear.
    static float Shape(MovementType type, float x);

    engine::ObjectHandle target;                       // authored: the object that moves
    MovementType translationType = MovementType::Linear;  // authored
    engine::Vec3 translationAmplitude{0.0f};           // authored: at shape value 1, starting local axes
    float translationDelay = 0.0f;                     // authored: pause per cycle, in phase units
    MovementType rotationType = MovementType::Linear;  // authored
    engine::Vec3 rotationAmplitude{0.0f};              // authored: Euler degrees at shape value 1
    float speed = 0.5f;                                // authored: phase units per scaled second
    float current = 0.25f;                             // authored starting phase (0..1), then the phase
    engine::Vec3 centerPosition{0.0f};                 // the target's world position at the start
    engine::Quat centerRotation{1, 0, 0, 0};           // the target's world rotation at the start
    bool playAnimation = false;
    bool playAnimationOnAwake = false;                 // authored

    struct Pose {
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
    };

    // The translation amplitude turned into world axes (centerRotation × translationAmplitude).
    engine::Vec3 GlobalTranslationAplitude() const { return centerRotation * translationAmplitude; }
    // The target's world pose at phase t (not clamped; the shapes are meant for 0..1), around
    // the captured centre or around `centre`.
    Pose PoseAt(float t) const { return PoseAround({centerPosition, centerRotation}, t); }
    Pose PoseAround(const Pose& centre, float t) const;
    // Captures the target's current world pose as the centre of the motion.
    void CaptureCenter();
    // Places the target for the current phase.
    void SetPosAndRot();
    // Advances the phase by `deltaSeconds` and wraps it (see above); non-finite results
    // restart the phase at 0.
    void Advance(float deltaSeconds);
    // Starts the motion (OnLevelStarted handler; the level number is not used).
    void PlayAnimation(int32_t level);
    // Whether the centre has been captured (the first frame has run).
    bool started() const { return started_; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<Mover>& t);
    // The content checks listed above, after the fields are loaded (TypeRegistry.h).
    bool CheckFields(engine::LoadContext& ctx) const;

private:
    bool started_ = false;
};

}  // namespace game

FF_ENUM_NAMES(game::Mover::MovementType, {game::Mover::MovementType::Linear, "Linear"},
              {game::Mover::MovementType::Smooth, "Smooth"}, {game::Mover::MovementType::Loop, "Loop"});
