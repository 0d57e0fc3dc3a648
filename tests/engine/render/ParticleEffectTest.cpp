// Particle effects: playing, stopping, finishing on their own, and following activation.
#include "engine/render/ParticleEffect.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Steps the effect directly at 60 steps a second, without running the world. Time advances in
// whole steps, so the last one may overshoot the requested seconds slightly.
void Advance(ParticleEffect& fx, float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) fx.Simulate(1.0f / 60.0f);
}

TEST(ParticleEffectTest, EveryPresetBurstsAndAOneShotFinishesByItself) {
    for (ParticlePreset p : {ParticlePreset::waterSplash, ParticlePreset::levelUpBurst, ParticlePreset::confetti,
                             ParticlePreset::punchHit}) {
        World world;
        Object& o = world.CreateObject("fx");
        // Inactive while it is set up, so the preset is already in place when activation starts
        // the effect.
        o.SetActive(false);
        ParticleEffect& fx = o.AddComponent<ParticleEffect>();
        fx.preset = p;
        o.SetActive(true);  // plays on activation
        EXPECT_TRUE(fx.isPlaying()) << EnumName(p);
        Advance(fx, 0.1f);
        EXPECT_FALSE(fx.particles().empty()) << EnumName(p);
        // Long enough for emission to end and for the last particle to die.
        Advance(fx, 5.0f);
        EXPECT_FALSE(fx.isPlaying()) << EnumName(p);
        EXPECT_TRUE(fx.particles().empty()) << EnumName(p);
    }
}

TEST(ParticleEffectTest, StopEndsPlayingAtOnceAndLetsParticlesFinish) {
    World world;
    ParticleEffect& fx = world.CreateObject("mud").AddComponent<ParticleEffect>();
    fx.preset = ParticlePreset::mudSplash;
    fx.loop = true;
    // The object was active from the start, so playback is started by hand once preset and loop
    // are set.
    fx.Play();
    Advance(fx, 2.0f);
    EXPECT_TRUE(fx.isPlaying());  // a looping effect plays until stopped
    ASSERT_FALSE(fx.particles().empty());
    fx.Stop();
    EXPECT_FALSE(fx.isPlaying());
    // Stopping ends emission only; live particles age out during the next two seconds.
    EXPECT_FALSE(fx.particles().empty());
    Advance(fx, 2.0f);
    EXPECT_TRUE(fx.particles().empty());
}

TEST(ParticleEffectTest, ParticlesFallAndDeactivationClearsThem) {
    World world;
    Object& o = world.CreateObject("splash");
    o.transform().SetPosition(Vec3(0, 5, 0));
    o.SetActive(false);
    ParticleEffect& fx = o.AddComponent<ParticleEffect>();
    // Cleared before activation, which would otherwise start the effect.
    fx.playOnEnable = false;
    o.SetActive(true);
    EXPECT_FALSE(fx.isPlaying());
    fx.Play();
    Advance(fx, 0.9f);
    // Starts far above the emitter, so the check below also fails if there are no particles at
    // all.
    float lowest = 1e9f;
    for (const Particle& p : fx.particles()) lowest = std::min(lowest, p.position.y);
    EXPECT_LT(lowest, 5.0f);
    // Unlike Stop(), deactivation drops the live particles at once, with no further simulation.
    o.SetActive(false);
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_TRUE(fx.particles().empty());
}

}  // namespace
}  // namespace engine
