// Rotater: turns an object about a local axis following an authored curve.
//
// The phase `t` runs from 0 to 1 in rotationTime scaled seconds and starts over; the curve
// maps the phase to an angle factor, so one pass turns the object through
// animationCurve(t) × rotationAngle degrees, and each frame its local Euler angles become
// that angle × localRotationAxis (the whole local rotation is replaced; an axis of (0, 1, 0)
// spins about local up, (1, 0, 0.5) turns about x and half as far about z).
// Every running frame, before the step, each key of the curve gets slowDownFactor as its in
// and out weight (AnimationCurve.h): 0 runs straight from key to key, 1/3 is the plain
// Hermite curve, and heavier weights pull harder along each key's tangent, so with flat
// tangents the turn lingers at every key, slowing into and out of it. A changed factor takes
// effect in the next frame.
// The wrap: when the phase passes 1 it comes back by whole units into (0, 1] in the same
// frame (0.98 + 0.05 gives 0.03; a frame of several passes still ends inside 0..1).
// Start rule: with playOnAwake it runs from creation, otherwise from OnLevelStarted.
// Content checks: rotationTime > 0, slowDownFactor within 0..0.7.
// Without objToRotate nothing happens.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace game {

class Rotater : public engine::Component {
public:
    static constexpr float kMaxSlowDownFactor = 0.7f;

    bool playOnAwake = false;                     // authored
    engine::ObjectHandle objToRotate;             // authored
    engine::Vec3 localRotationAxis{0, 1, 0};      // authored: degrees per degree of angle, per axis
    float rotationAngle = 360.0f;                 // authored: degrees at curve value 1
    float rotationTime = 1.0f;                    // authored: scaled seconds per pass, > 0
    float slowDownFactor = engine::kDefaultCurveWeight;  // authored: key weight, 0..0.7
    engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);  // authored
    bool playAnimation = false;
    float t = 0.0f;                               // the phase, 0..1

    // Writes slowDownFactor into every key's in and out weight.
    void UpdateCurve();
    // Advances the phase by the frame's delta and turns the object.
    void Rotate();
    // Advances the phase by `deltaSeconds` and wraps it into 0..1 (non-finite: back to 0).
    void Advance(float deltaSeconds);
    // Sets the object's local rotation for the current phase.
    void ApplyRotation();
    // Starts the rotation (OnLevelStarted handler; the level number is not used).
    void PlayAnimation(int32_t level);

    void OnCreate() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<Rotater>& t);
    // The content checks listed above, after the fields are loaded (TypeRegistry.h).
    bool CheckFields(engine::LoadContext& ctx) const;
};

}  // namespace game
