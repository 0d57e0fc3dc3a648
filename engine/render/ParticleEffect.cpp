/*
 * Simulates particles from a fixed table of presets. Play() resets the clock and emits the burst;
 * Simulate() then adds the steady rate, advances the clock, restarts a looping effect and moves
 * the particles, dropping the dead ones. Both spawn through Emit(), which takes its random values
 * from one generator per effect, so the order of the draws shapes the result. The preset is looked
 * up anew at each step, so a change of preset also alters gravity and drag for particles already
 * out.
 */
#include "engine/render/ParticleEffect.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <array>

namespace engine {
namespace {

// One preset: what an effect of that kind emits and how its particles move.
struct PresetParams {
    int burst;           // particles at Play()
    float rate;          // particles per second while emitting
    float duration;      // seconds of emission (a looping effect repeats it)
    float lifeMin, lifeMax;
    float speedMin, speedMax;
    Vec3 direction;      // main direction in the effect's local frame
    float spread;        // cone half-angle around it, degrees (180 = every direction)
    float gravity;       // units / s², downward
    float drag;          // fraction of speed lost per second
    float sizeStart, sizeEnd;
    float spinMax;       // radians / s
    float roundness;
    float emitRadius;    // particles start within this distance of the object
    std::array<Color, 4> colors;
};

// The returned reference stays valid because the presets are function-local statics. A value
// outside the enum gets the water preset.
const PresetParams& Params(ParticlePreset p) {
    static const PresetParams kMud{0, 28.0f, 0.6f, 0.35f, 0.6f, 1.5f, 3.0f, {0, 1, -0.6f}, 35.0f, 9.0f, 0.5f,
                                   0.18f, 0.06f, 0.0f, 1.0f, 0.15f,
                                   {Color(0.36f, 0.25f, 0.14f), Color(0.45f, 0.32f, 0.18f), Color(0.3f, 0.2f, 0.1f),
                                    Color(0.4f, 0.28f, 0.15f)}};
    static const PresetParams kWater{45, 0.0f, 0.2f, 0.7f, 1.2f, 3.0f, 6.5f, {0, 1, 0}, 28.0f, 9.8f, 0.2f,
                                     0.22f, 0.06f, 0.0f, 1.0f, 0.4f,
                                     {Color(0.85f, 0.95f, 1.0f), Color(0.6f, 0.85f, 1.0f), Color(1, 1, 1),
                                      Color(0.5f, 0.8f, 0.95f)}};
    static const PresetParams kLevelUp{36, 0.0f, 0.2f, 0.6f, 1.0f, 2.0f, 4.0f, {0, 1, 0}, 70.0f, 1.5f, 1.2f,
                                       0.2f, 0.02f, 6.0f, 0.0f, 0.5f,
                                       {Color(1.0f, 0.9f, 0.2f), Color(0.5f, 1.0f, 0.3f), Color(1.0f, 1.0f, 0.6f),
                                        Color(0.3f, 0.9f, 1.0f)}};
    static const PresetParams kConfetti{70, 40.0f, 1.5f, 1.8f, 2.8f, 4.0f, 8.0f, {0, 1, 0}, 25.0f, 4.0f, 0.9f,
                                        0.16f, 0.14f, 10.0f, 0.0f, 0.3f,
                                        {Color(1.0f, 0.25f, 0.3f), Color(0.2f, 0.6f, 1.0f), Color(1.0f, 0.85f, 0.1f),
                                         Color(0.3f, 0.9f, 0.4f)}};
    static const PresetParams kPunch{22, 0.0f, 0.1f, 0.2f, 0.35f, 4.0f, 8.0f, {0, 0, 1}, 180.0f, 0.0f, 4.0f,
                                     0.28f, 0.0f, 0.0f, 1.0f, 0.2f,
                                     {Color(1, 1, 1), Color(1.0f, 0.8f, 0.3f), Color(1.0f, 0.55f, 0.2f),
                                      Color(1.0f, 0.95f, 0.7f)}};
    switch (p) {
        case ParticlePreset::mudSplash: return kMud;
        case ParticlePreset::waterSplash: return kWater;
        case ParticlePreset::levelUpBurst: return kLevelUp;
        case ParticlePreset::confetti: return kConfetti;
        case ParticlePreset::punchHit: return kPunch;
    }
    return kWater;
}

// The counter is shared by all effects, so an effect's seed depends on how many were seeded before
// it. The low bit is forced on because a xorshift state of zero would stay zero.
uint32_t NextSeed() {
    static uint32_t counter = 0x9E3779B9u;
    counter = counter * 1664525u + 1013904223u;
    return counter | 1u;
}

}  // namespace

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("preset", &ParticleEffect::preset)
        .Field("playOnEnable", &ParticleEffect::playOnEnable)
        .Field("loop", &ParticleEffect::loop)
        .Field("sizeScale", &ParticleEffect::sizeScale)
        .Field("speedScale", &ParticleEffect::speedScale)
        .Field("tint", &ParticleEffect::tint);
}

float ParticleEffect::Random01() {
    // Zero means not seeded yet. A nonzero xorshift state never becomes zero, so seeding does not
    // repeat.
    if (rng_ == 0) rng_ = NextSeed();
    // xorshift32
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return float(rng_ >> 8) / float(1u << 24);
}

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0.0f;
    emitCarry_ = 0.0f;
    // Particles still out from an earlier run are kept; only the clock and the carry start over.
    Emit(Params(preset).burst);
}

void ParticleEffect::Stop() { playing_ = false; }

bool ParticleEffect::isEmitting() const {
    return playing_ && (loop || elapsed_ < Params(preset).duration);
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::OnDisable() {
    playing_ = false;
    particles_.clear();
}

void ParticleEffect::OnUpdate() { Simulate(world().time().deltaTime); }

void ParticleEffect::Emit(int count) {
    const PresetParams& p = Params(preset);
    Vec3 origin = transform().position();
    Quat rot = transform().rotation();
    Vec3 axis = math::SafeNormalize(p.direction);
    // The up vector must not be parallel to the axis, so a nearly vertical axis such as (0, 1, 0)
    // uses forward instead.
    Quat toAxis = math::LookRotation(axis, std::abs(axis.y) > 0.9f ? math::kForward : math::kUp);
    float cosSpread = std::cos(math::Clamp(p.spread, 0.0f, 180.0f) * math::kDegToRad);
    // At the cap the rest of the request is dropped, not queued for a later step.
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        // A direction uniformly inside the cone around +z, then turned onto the preset's axis.
        float z = cosSpread + (1.0f - cosSpread) * Random01();
        float phi = Random(0.0f, 2.0f * math::kPi);
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        Vec3 local(r * std::cos(phi), r * std::sin(phi), z);
        Vec3 dir = rot * (toAxis * local);
        Particle q;
        // The square root spreads the starting points evenly over the disc; without it they would
        // crowd the centre.
        float ring = p.emitRadius * std::sqrt(Random01());
        float ringAngle = Random(0.0f, 2.0f * math::kPi);
        q.position = origin + rot * Vec3(ring * std::cos(ringAngle), 0.0f, ring * std::sin(ringAngle));
        q.velocity = dir * Random(p.speedMin, p.speedMax) * speedScale;
        // The factor just under 4 keeps the index within 0 to 3.
        const Color& c = p.colors[static_cast<std::size_t>(Random01() * 3.999f)];
        q.color = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
        q.lifetime = Random(p.lifeMin, p.lifeMax);
        q.sizeStart = p.sizeStart * sizeScale * Random(0.7f, 1.3f);
        q.sizeEnd = p.sizeEnd * sizeScale;
        q.rotation = Random(0.0f, 2.0f * math::kPi);
        q.spin = Random(-p.spinMax, p.spinMax);
        q.roundness = p.roundness;
        particles_.push_back(q);
    }
}

void ParticleEffect::Simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    const PresetParams& p = Params(preset);
    if (isEmitting()) {
        // The fraction is carried over so that low rates still emit: 28 per second with a step of
        // 0.05 gives 1.4, so one particle now and 0.4 kept.
        emitCarry_ += p.rate * dt;
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= float(n);
        Emit(n);
    }
    elapsed_ += dt;
    if (playing_ && loop && elapsed_ >= p.duration) {
        // Subtracting the duration, not zeroing the clock, keeps the overshoot so that loops do
        // not drift.
        elapsed_ -= p.duration;
        Emit(p.burst);
    }
    // The floor of zero makes a long step stop a particle instead of reversing it: drag 4 with a
    // step of 0.3 would give -0.2.
    float keep = std::max(0.0f, 1.0f - p.drag * dt);
    std::size_t out = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle q = particles_[i];
        q.age += dt;
        if (q.age >= q.lifetime) continue;
        q.velocity.y -= p.gravity * dt;
        q.velocity *= keep;
        q.position += q.velocity * dt;
        q.rotation += q.spin * dt;
        // Compacts in place: `out` never passes `i`, so survivors keep their order and no unread
        // particle is overwritten.
        particles_[out++] = q;
    }
    particles_.resize(out);
    if (playing_ && !loop && elapsed_ >= p.duration && particles_.empty()) playing_ = false;
}

}  // namespace engine
