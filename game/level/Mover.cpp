#include "game/level/Mover.h"

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"

#include <cmath>
#include <string>

namespace game {

float Mover::Linear(float x) { return 1.0f - 4.0f * std::fabs(x - 0.5f); }

// sin(2πx + 3π/2), which is −cos 2πx; the constant is 3π/2 to float precision.
float Mover::Smooth(float x) { return std::sin(2.0f * (x * engine::math::kPi) + 4.712389f); }

float Mover::Loop(float x) { return 2.0f * x - 1.0f; }

float Mover::Shape(MovementType type, float x) {
    const auto i = static_cast<std::size_t>(type);
    return (i < movFunction.size() ? movFunction[i] : &Mover::Linear)(x);
}

Mover::Pose Mover::PoseAround(const Pose& centre, float t) const {
    const float a = Shape(translationType, t);
    const float b = Shape(rotationType, t);
    return {centre.position + a * (centre.rotation * translationAmplitude),
            centre.rotation * engine::math::Euler(b * rotationAmplitude)};
}

void Mover::CaptureCenter() {
    engine::Object* o = target.Get();
    if (!o) return;
    centerPosition = o->transform().position();
    centerRotation = o->transform().rotation();
}

void Mover::SetPosAndRot() {
    engine::Object* o = target.Get();
    if (!o) return;
    const Pose pose = PoseAt(engine::math::Clamp01(current));
    o->transform().SetPositionAndRotation(pose.position, pose.rotation);
}

void Mover::Advance(float deltaSeconds) {
    current += deltaSeconds * speed;
    // One remainder instead of repeated subtraction: the same phase for every step a frame
    // can take, and no loop for a huge delta. fmod is exact, so a phase that is a whole
    // multiple of the period comes out as 0 and is read as the period itself, as stepping
    // down by one period at a time until at most the period would leave it.
    // (A period that is not positive, which content cannot author, counts as 1.)
    float period = 1.0f + translationDelay;
    if (!(period > 0.0f)) period = 1.0f;
    if (current > period) {
        current = std::fmod(current, period);
        if (current == 0.0f) current = period;
    }
    if (current < 0.0f) {
        const float r = std::fmod(current, 1.0f);  // in (−1, 0]
        current = r < 0.0f ? r + 1.0f : 0.0f;
    }
    if (!std::isfinite(current)) current = 0.0f;
}

void Mover::PlayAnimation(int32_t) { playAnimation = true; }

void Mover::OnCreate() {
    playAnimation = playAnimationOnAwake;
    if (!playAnimationOnAwake) Listen(GameEvents::OnLevelStarted, &Mover::PlayAnimation);
}

void Mover::OnStart() {
    if (!target) return;
    CaptureCenter();
    started_ = true;
    SetPosAndRot();
}

void Mover::OnUpdate() {
    if (!target || !playAnimation) return;
    if (!started_) {  // the target was set after the first frame
        CaptureCenter();
        started_ = true;
    }
    Advance(world().time().deltaTime);
    SetPosAndRot();
}

void Mover::Describe(engine::TypeBuilder<Mover>& t) {
    t.Field("target", &Mover::target)
        .Field("translationType", &Mover::translationType)
        .Field("translationAmplitude", &Mover::translationAmplitude)
        .Field("translationDelay", &Mover::translationDelay)
        .Field("rotationType", &Mover::rotationType)
        .Field("rotationAmplitude", &Mover::rotationAmplitude)
        .Field("speed", &Mover::speed)
        .Field("current", &Mover::current)
        .Field("playAnimationOnAwake", &Mover::playAnimationOnAwake);
}

bool Mover::CheckFields(engine::LoadContext& ctx) const {
    const bool delay = engine::CheckField(ctx, translationDelay > -1.0f, "translationDelay",
                                          "must be greater than -1 (a cycle lasts 1 + translationDelay phase "
                                          "units), got " + std::to_string(translationDelay));
    const bool phase = engine::CheckField(ctx, current >= 0.0f && current <= 1.0f, "current",
                                          "must lie within 0..1, got " + std::to_string(current));
    return delay && phase;
}

}  // namespace game
