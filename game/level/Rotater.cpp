#include "game/level/Rotater.h"

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"

#include <cmath>
#include <string>
#include <vector>

namespace game {

void Rotater::UpdateCurve() {
    // Every frame the weights are made equal to the factor; the keys are only rewritten
    // when one differs, which spares a copy of the keys per frame.
    bool same = true;
    for (const engine::CurveKey& k : animationCurve.keys())
        same = same && k.inWeight == slowDownFactor && k.outWeight == slowDownFactor;
    if (same) return;
    std::vector<engine::CurveKey> keys = animationCurve.keys();
    for (engine::CurveKey& k : keys) k.inWeight = k.outWeight = slowDownFactor;
    animationCurve.SetKeys(std::move(keys));
}

void Rotater::Advance(float deltaSeconds) {
    t += deltaSeconds / rotationTime;
    // Back by whole passes into (0, 1]: one pass per frame at ordinary frame rates, all of
    // them at once after a long frame.
    if (t > 1.0f) t -= std::ceil(t) - 1.0f;
    if (!std::isfinite(t) || t < 0.0f) t = 0.0f;
}

void Rotater::ApplyRotation() {
    engine::Object* o = objToRotate.Get();
    if (!o) return;
    const float angle = animationCurve.Evaluate(t) * rotationAngle;
    o->transform().SetLocalEulerAngles(angle * localRotationAxis);
}

void Rotater::Rotate() {
    Advance(world().time().deltaTime);
    ApplyRotation();
}

void Rotater::PlayAnimation(int32_t) { playAnimation = true; }

void Rotater::OnCreate() {
    playAnimation = playOnAwake;
    if (!playOnAwake) Listen(GameEvents::OnLevelStarted, &Rotater::PlayAnimation);
}

void Rotater::OnUpdate() {
    if (!playAnimation || !objToRotate) return;
    UpdateCurve();
    Rotate();
}

void Rotater::Describe(engine::TypeBuilder<Rotater>& t) {
    t.Field("playOnAwake", &Rotater::playOnAwake)
        .Field("objToRotate", &Rotater::objToRotate)
        .Field("localRotationAxis", &Rotater::localRotationAxis)
        .Field("rotationAngle", &Rotater::rotationAngle)
        .Field("rotationTime", &Rotater::rotationTime)
        .Field("slowDownFactor", &Rotater::slowDownFactor)
        .Field("animationCurve", &Rotater::animationCurve);
}

bool Rotater::CheckFields(engine::LoadContext& ctx) const {
    const bool time = engine::CheckField(ctx, rotationTime > 0.0f, "rotationTime",
                                         "must be greater than 0 (seconds per pass), got " +
                                             std::to_string(rotationTime));
    const bool factor = engine::CheckField(
        ctx, slowDownFactor >= 0.0f && slowDownFactor <= kMaxSlowDownFactor, "slowDownFactor",
        "must lie within 0..0.7, got " + std::to_string(slowDownFactor));
    return time && factor;
}

}  // namespace game
