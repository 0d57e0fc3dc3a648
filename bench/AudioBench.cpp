// The audio layer's main-thread cost per frame with ten voices playing.
//
// AudioFrame/trace   the voice pool's frame (clocks, ends) with the headless trace backend;
// AudioFrame/mixer   the same on SDL2_mixer (SDL's dummy driver: a real mixer thread mixing
//                    the ten voices, no sound card), so the figure includes the mixer calls
//                    and the lock they take against the mixer thread.
// Each iteration is one frame as the sound director drives it: the pool's end-of-frame
// update, the slide loop's volume following the speed, and a footstep every eighth frame
// on one of the two voices left. CPU time is the main thread's (the mixer thread's work is
// not on the game's frame).
// DirectorObserve times the sound director's per-frame observation on the real level
// during a run (player, animator pace, segments, money counter, confetti, time scale).
#include "app/common/LevelRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio_sdl/SdlMixerBackend.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/scene/World.h"
#include "game/session/Session.h"
#include "game/feedback/SoundDirector.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

void TenVoices(benchmark::State& state, bool mixer) {
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(FF_SOURCE_DIR) / "content/sounds");
    engine::World world;
    engine::AudioSystem& audio = world.Service<engine::AudioSystem>();
    if (mixer) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        std::unique_ptr<engine::SdlMixerBackend> b = engine::SdlMixerBackend::Open(&error);
        if (!b) {
            state.SkipWithError(("no mixer: " + error).c_str());
            return;
        }
        audio.SetBackend(std::move(b));
    }
    // Ten voices that keep sounding however long the benchmark runs: loops, most of them at
    // a pitch other than 1 (resampled copies, as cues with a spread play).
    engine::VoiceHandle slide = audio.Play("ice_slide", {.volume = 0.5f, .loop = true});
    const char* clips[] = {"collapse", "boss_boom", "splash", "knockout", "level_complete"};
    for (int i = 0; i < 9; ++i) audio.Play(clips[i % 5], {.volume = 0.3f, .pitch = 0.8f + 0.05f * float(i), .loop = true});
    // Warm the pitched copies the loop below asks for.
    audio.Play("footstep_a", {.pitch = 0.95f});
    world.time().Advance(1.0f / 60.0f);
    int frame = 0;
    for (auto _ : state) {
        audio.SetVolume(slide, 0.3f + 0.002f * float(frame % 100));
        if (++frame % 8 == 0) audio.Play("footstep_a", {.volume = 0.4f, .pitch = 0.95f});
        audio.OnPhase(engine::FramePhase::EndOfFrame);
    }
    state.counters["voices"] = audio.playingVoices();
    audio.SetBackend(nullptr);
}

void BM_AudioFrame(benchmark::State& state) { TenVoices(state, state.range(0) == 1); }
BENCHMARK(BM_AudioFrame)->Arg(0)->Arg(1)->ArgName("mixer");

void BM_DirectorObserve(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "flexfling-bench-sound";
    std::filesystem::remove_all(data);
    game::SessionOptions session;
    session.savedLevel = 3;
    engine::HeadlessRunner run(app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data, session));
    const bool loaded = run.Load();
    if (!loaded) {
        state.SkipWithError("the level did not load");
        return;
    }
    run.Frames(2);
    run.pointer().Press();
    run.Frames(40);
    run.pointer().Release();
    run.Frames(20);  // running: footsteps, the pace, every observed collaborator live
    game::SoundDirector* director = run.world().FindFirst<game::SoundDirector>();
    for (auto _ : state) director->OnLateUpdate();
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_DirectorObserve);

}  // namespace
