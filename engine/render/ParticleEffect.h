// Particle effects: small bursts and sprays of camera-facing sprites, simulated on the CPU.
//
// Model: an effect follows one of a few authored presets (mud splash, water splash, level-up
// burst, confetti, punch hit), each a burst at the start plus an optional steady rate over
// its duration. Particles live in world space: they are born at the object's position,
// thrown along its orientation (the preset's direction, turned by the object's rotation)
// and then fly on their own under gravity and drag while they shrink and fade.
// Play() starts emitting from the beginning; Stop() stops emitting and lets the particles
// already out finish. isPlaying() is true from Play() until Stop(), or, for an effect that
// does not loop, until its duration is over and its last particle has died. With
// `playOnEnable` the effect plays whenever its object becomes active, so activating an effect
// object shows it; deactivating clears it.
// Simulation uses the scaled frame delta; randomness is a private generator seeded from a
// fixed sequence, so runs are reproducible.
// Authored fields: preset, playOnEnable, loop, sizeScale, speedScale, tint.
//
// Not here: meshes as particles, collisions, sub-emitters, GPU simulation.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class ParticlePreset { mudSplash, waterSplash, levelUpBurst, confetti, punchHit };

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Color color;
    float age = 0.0f;
    float lifetime = 1.0f;
    float sizeStart = 0.1f;
    float sizeEnd = 0.0f;
    float rotation = 0.0f;  // radians, in the screen plane
    float spin = 0.0f;      // radians per second
    float roundness = 1.0f; // 1 = a soft disc, 0 = a square

    float life01() const { return lifetime > 0.0f ? age / lifetime : 1.0f; }
    float size() const { return sizeStart + (sizeEnd - sizeStart) * life01(); }
    // Fades out over the last third of the particle's life.
    float alpha() const { return color.a * math::Clamp01((1.0f - life01()) * 3.0f); }
};

class ParticleEffect : public Component {
public:
    ParticlePreset preset = ParticlePreset::waterSplash;
    bool playOnEnable = true;
    bool loop = false;
    float sizeScale = 1.0f;
    float speedScale = 1.0f;
    Color tint{1, 1, 1, 1};  // multiplies the preset's colours

    static void Describe(TypeBuilder<ParticleEffect>& t);

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const;
    // Removes every particle at once (playing or not).
    void Clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }

    // Advances the effect by `dt` seconds (OnUpdate passes the scaled frame delta).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    static constexpr std::size_t kMaxParticles = 600;

private:
    void Emit(int count);
    float Random01();
    float Random(float lo, float hi) { return lo + (hi - lo) * Random01(); }

    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0.0f;
    float emitCarry_ = 0.0f;
    uint32_t rng_ = 0;
};

}  // namespace engine

FF_ENUM_NAMES(engine::ParticlePreset, {engine::ParticlePreset::mudSplash, "mudSplash"},
              {engine::ParticlePreset::waterSplash, "waterSplash"},
              {engine::ParticlePreset::levelUpBurst, "levelUpBurst"},
              {engine::ParticlePreset::confetti, "confetti"}, {engine::ParticlePreset::punchHit, "punchHit"});
