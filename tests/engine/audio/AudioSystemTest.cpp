// The voice pool, music, switches and pause of AudioSystem, against a backend that records
// what it is told, with the game's real clips (content/sounds).
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/platform/Random.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays the game's real clips through engine::AudioSystem and checks both what it reports and what
// it tells its backend. The fixture owns a World, whose AudioSystem service gets a backend that
// turns calls into Call records in a vector the tests can read. Time moves when Seconds runs
// frames, so a voice's end depends on simulated frames and not on the wall clock. The last two
// tests build their own World: one reads the trace lines written when no backend is set, the other
// checks how Haptics filters and caps pulses.
struct Call {
    std::string what;
    int voice = -1;
    std::string clip;
    float volume = 0, pitch = 0;
};

// The overrides produce no sound and return nothing, so a voice that ends in these tests does so
// by AudioSystem's own count of time.
class RecordingBackend : public engine::AudioBackend {
public:
    explicit RecordingBackend(std::vector<Call>& calls) : calls_(calls) {}
    void StartVoice(int v, const engine::SoundClip& c, float vol, float p, bool loop) override {
        // Looping and one-shot starts get different names, so Named("play") counts one-shots and
        // leaves loops out.
        calls_.push_back({loop ? "loop" : "play", v, c.name, vol, p});
    }
    void SetVoiceVolume(int v, float vol) override { calls_.push_back({"volume", v, "", vol, 0}); }
    void StopVoice(int v, float) override { calls_.push_back({"stop", v, "", 0, 0}); }
    // A null clip is recorded with an empty name, which is how a test sees the music being
    // stopped.
    void PlayMusic(const engine::SoundClip* c, float vol, float) override { calls_.push_back({"music", -1, c ? c->name : "", vol, 0}); }
    void SetMusicVolume(float vol, float) override { calls_.push_back({"musicVolume", -1, "", vol, 0}); }
    void SetPaused(bool p) override { calls_.push_back({p ? "pause" : "resume", -1, "", 0, 0}); }

private:
    // Refers to the fixture's vector, because the backend itself is handed over to AudioSystem and
    // the test keeps no pointer to it.
    std::vector<Call>& calls_;
};

class AudioSystemTest : public ::testing::Test {
protected:
    // The sound library is shared by the whole process, so the folder is set again for each test.
    // The backend goes in before the first Play, so the records hold everything a test causes.
    void SetUp() override {
        engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(FF_SOURCE_DIR) / "content/sounds");
        audio().SetBackend(std::make_unique<RecordingBackend>(calls));
    }
    engine::AudioSystem& audio() { return world.Service<engine::AudioSystem>(); }
    // Runs whole frames of 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so a
    // product just below 42 still gives 42 frames; 0.75 s gives 45.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) engine::RunFrame(world, 1.0f / 60.0f);
    }
    // Returns copies in call order, so a result taken earlier does not grow when later calls are
    // recorded.
    std::vector<Call> Named(const std::string& what) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }

    engine::World world;
    std::vector<Call> calls;
};

TEST_F(AudioSystemTest, AOneShotEndsWhenItsClipHasPlayedThroughAtItsPitch) {
    const engine::SoundClip* clip = engine::SoundLibrary::Shared().Find("collapse");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->seconds, 1.4, 0.01);
    EXPECT_EQ(clip->sampleRate, 22050);

    engine::VoiceHandle normal = audio().Play("collapse");
    engine::VoiceHandle fast = audio().Play("collapse", {.pitch = 2.0f});
    // The clip lasts 1.4 s, or 0.7 s at pitch 2. After 45 frames (0.75 s) the fast voice is over
    // and the normal one is not; 42 more frames reach 1.45 s and end that too.
    Seconds(0.75);
    EXPECT_TRUE(audio().Playing(normal));
    EXPECT_FALSE(audio().Playing(fast)) << "an octave up plays in half the time";
    Seconds(0.7);
    EXPECT_FALSE(audio().Playing(normal));
    EXPECT_EQ(audio().playingVoices(), 0);
}

TEST_F(AudioSystemTest, AFullPoolTakesTheOldestOneShotAndNeverALoop) {
    // The loop starts first, which makes it the oldest voice of all. A pool that took the oldest
    // voice without looking at its kind would take this one.
    engine::VoiceHandle loop = audio().Play("ice_slide", {.loop = true});
    std::vector<engine::VoiceHandle> shots;
    // Counts from 1 because the loop already holds one voice.
    for (int i = 1; i < engine::AudioSystem::kVoices; ++i) shots.push_back(audio().Play("collapse"));
    ASSERT_EQ(audio().playingVoices(), engine::AudioSystem::kVoices);

    engine::VoiceHandle extra = audio().Play("gem");
    ASSERT_TRUE(extra);
    EXPECT_TRUE(audio().Playing(loop));
    EXPECT_FALSE(audio().Playing(shots.front())) << "the oldest one-shot gave its voice";
    // Both handles name the same voice number, yet one is playing and the other is not, so a
    // handle has to carry more than its voice number.
    EXPECT_EQ(extra.voice, shots.front().voice);
    EXPECT_TRUE(audio().Playing(shots[1]));

    // A handle of a taken voice stays dead: stopping it leaves the new sound alone.
    const std::size_t before = Named("stop").size();
    audio().Stop(shots.front());
    // Compared with a count made after the takeover, since taking the voice may have recorded a
    // stop of its own.
    EXPECT_EQ(Named("stop").size(), before);
    EXPECT_TRUE(audio().Playing(extra));
}

TEST_F(AudioSystemTest, WithEveryVoiceLoopingANewSoundIsDropped) {
    for (int i = 0; i < engine::AudioSystem::kVoices; ++i) ASSERT_TRUE(audio().Play("ice_slide", {.loop = true}));
    EXPECT_FALSE(audio().Play("gem"));
    // Five seconds is far longer than it takes a one-shot such as "collapse" to end.
    Seconds(5.0);
    EXPECT_EQ(audio().playingVoices(), engine::AudioSystem::kVoices) << "loops do not end by themselves";
}

TEST_F(AudioSystemTest, UnknownAndMalformedClipsPlayNothing) {
    // The first name is well formed but has no clip; the others break the naming rule with a path,
    // a capital letter and an empty name.
    for (const char* name : {"no_such_sound", "../design", "Gem", ""}) {
        EXPECT_FALSE(audio().Play(name)) << name;
    }
    EXPECT_TRUE(Named("play").empty());
}

TEST_F(AudioSystemTest, VolumeAndPitchAreClampedToWhatTheBackendCanPlay) {
    audio().Play("gem", {.volume = 3.0f, .pitch = 20.0f});
    audio().Play("gem", {.volume = -1.0f, .pitch = 0.0f});
    // NaN fails every comparison, so a clamp made of plain comparisons could let it through. The
    // expected results are silence for the volume and the normal pitch of 1.
    audio().Play("gem", {.volume = std::nanf(""), .pitch = std::nanf("")});
    auto plays = Named("play");
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].volume, 1.0f);
    EXPECT_EQ(plays[0].pitch, 4.0f);
    EXPECT_EQ(plays[1].volume, 0.0f);
    EXPECT_EQ(plays[1].pitch, 0.25f);
    EXPECT_EQ(plays[2].volume, 0.0f);
    EXPECT_EQ(plays[2].pitch, 1.0f);
}

TEST_F(AudioSystemTest, ACuePlaysItsVariantsInTurnWithinItsSpreadAndLeavesTheGameRandomAlone) {
    engine::SoundCue cue;
    cue.clips = {"footstep_a", "footstep_b"};
    cue.volume = 0.5f;
    cue.pitch = 1.2f;
    cue.pitchJitter = 0.1f;
    engine::Random::Seed(7);
    // Takes the first value after seed 7, then the next line seeds again. If playing the cue drew
    // from the game's generator, the value read after the loop would be a later one.
    const float expected = [] { engine::Random::Seed(7); return engine::Random::Value(); }();
    engine::Random::Seed(7);
    for (int i = 0; i < 6; ++i) audio().Play(cue, 0.5f, 1.0f);
    EXPECT_EQ(engine::Random::Value(), expected) << "the spread has its own generator";
    auto plays = Named("play");
    ASSERT_EQ(plays.size(), 6u);
    for (std::size_t i = 0; i < plays.size(); ++i) {
        EXPECT_EQ(plays[i].clip, i % 2 ? "footstep_b" : "footstep_a");
        // Cue volume times call volume, 0.5 * 0.5; both are powers of two, so the exact comparison
        // holds.
        EXPECT_EQ(plays[i].volume, 0.25f);
        // The jitter is a share of the cue's pitch: 1.2 give or take 10% is 1.08 to 1.32, with
        // 0.006 of slack at both ends.
        EXPECT_GE(plays[i].pitch, 1.2f * 0.9f - 0.006f);
        EXPECT_LE(plays[i].pitch, 1.2f * 1.1f + 0.006f);
    }
}

TEST_F(AudioSystemTest, MusicStartsOnceAndItsDuckAndSwitchMultiply) {
    audio().PlayMusic("music_islands", 0.5f);
    audio().PlayMusic("music_islands", 0.5f);  // a reload asking again: no restart
    ASSERT_EQ(Named("music").size(), 1u);
    EXPECT_EQ(Named("music")[0].volume, 0.5f);

    audio().DuckMusic(0.4f);
    audio().SetMusicEnabled(false);
    audio().SetMusicEnabled(true);
    auto volumes = Named("musicVolume");
    // One record each for the duck, the switch off and the switch on. The levels are 0.5 * 0.4 =
    // 0.2, then 0, then 0.2 again, so the duck outlives the switch.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_FLOAT_EQ(volumes[0].volume, 0.2f);
    EXPECT_EQ(volumes[1].volume, 0.0f);
    EXPECT_FLOAT_EQ(volumes[2].volume, 0.2f);

    audio().PlayMusic("music_desert", 0.5f);
    EXPECT_EQ(Named("music").back().clip, "music_desert");
    EXPECT_EQ(Named("music").back().volume, 0.5f) << "a new piece starts undocked";
    audio().PlayMusic("");
    EXPECT_EQ(Named("music").back().clip, "");
}

TEST_F(AudioSystemTest, EffectsOffStopsEveryVoiceAndRefusesNewOnes) {
    engine::VoiceHandle loop = audio().Play("ice_slide", {.loop = true});
    audio().Play("gem");
    audio().SetEffectsEnabled(false);
    EXPECT_FALSE(audio().Playing(loop));
    // No frame has run since the two sounds started, so the short "gem" still holds its voice and
    // is stopped along with the loop.
    EXPECT_EQ(Named("stop").size(), 2u);
    EXPECT_FALSE(audio().Play("gem"));
    audio().SetEffectsEnabled(true);
    EXPECT_TRUE(audio().Play("gem"));
}

TEST_F(AudioSystemTest, APauseHoldsEverythingAndDropsWhatIsAskedMeanwhile) {
    engine::VoiceHandle shot = audio().Play("collapse");
    world.NotifyApplicationPause(true);
    EXPECT_EQ(Named("pause").size(), 1u);
    EXPECT_FALSE(audio().Play("gem")) << "nothing plays into the pause";
    // Frames keep running during the pause, for more than twice the 1.4 s of the clip. The 1.5 s
    // after the resume are then enough to finish it.
    Seconds(3.0);
    EXPECT_TRUE(audio().Playing(shot)) << "the voice clock stands still";
    world.NotifyApplicationPause(false);
    EXPECT_EQ(Named("resume").size(), 1u);
    Seconds(1.5);
    EXPECT_FALSE(audio().Playing(shot));
    EXPECT_TRUE(audio().Play("gem"));
}

TEST(TraceAudioBackend, EachCueIsATraceLineNamedSound) {
    std::vector<nlohmann::json> lines;
    // The sink is global and captures the local vector by reference, so it has to be cleared
    // before the test returns.
    engine::RunnerHooks::SetTraceSink([&](std::string_view event, const nlohmann::json& args) {
        lines.push_back({{"event", event}, {"args", args}});
    });
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(FF_SOURCE_DIR) / "content/sounds");
    {
        // No backend is set here, so the lines come from what the service uses by default. The
        // inner block destroys the world while the sink is still in place.
        engine::World world;
        engine::AudioSystem& audio = world.Service<engine::AudioSystem>();
        engine::VoiceHandle loop = audio.Play("ice_slide", {.volume = 0.5f, .loop = true});
        audio.SetVolume(loop, 0.25f);  // not a cue: no line
        audio.Stop(loop);
        audio.Play("gem", {.volume = 0.8f, .pitch = 1.1f});
        audio.PlayMusic("music_forest", 0.5f);
        world.Service<engine::Haptics>().Pulse(0.7f, 0.08f);
    }
    engine::RunnerHooks::SetTraceSink(nullptr);
    // The comparison is exact: 0.8f widened to double is about 0.800000012, not 0.8, so the
    // numbers must be rounded before they reach the sink.
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"event":"sound","args":["loop","ice_slide",0.5,1.0]},
        {"event":"sound","args":["stop","ice_slide"]},
        {"event":"sound","args":["play","gem",0.8,1.1]},
        {"event":"sound","args":["music","music_forest",0.5]},
        {"event":"haptic","args":[0.7,0.08]}])");
    EXPECT_EQ(nlohmann::json(lines), expected);
}

TEST(Haptics, NothingPulsesWhileOffOrPausedAndLengthsAreCapped) {
    engine::World world;
    engine::Haptics& haptics = world.Service<engine::Haptics>();
    struct Pulses : engine::HapticBackend {
        std::vector<std::pair<float, float>>* out;
        void Pulse(float s, float t) override { out->emplace_back(s, t); }
    };
    std::vector<std::pair<float, float>> got;
    auto backend = std::make_unique<Pulses>();
    // Set before the move, because the test gives up its pointer to the backend there. The vector
    // stays owned by the test.
    backend->out = &got;
    haptics.SetBackend(std::move(backend));

    haptics.Pulse(0.5f, 5.0f);
    haptics.SetEnabled(false);
    haptics.Pulse(0.5f, 0.1f);
    haptics.SetEnabled(true);
    world.NotifyApplicationPause(true);
    haptics.Pulse(0.5f, 0.1f);
    world.NotifyApplicationPause(false);
    haptics.Pulse(0.0f, 0.1f);  // no strength: nothing to feel
    haptics.Pulse(2.0f, 0.1f);
    // Five pulses are asked for and two arrive: the first cut from 5 s to kMaxSeconds, the last
    // cut from strength 2 to 1.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(0.5f, engine::Haptics::kMaxSeconds));
    EXPECT_EQ(got[1], std::make_pair(1.0f, 0.1f));
}

}  // namespace
