// flexfling play: the game in a window, driven by the mouse, a finger or the space bar, stepped
// at a fixed 1/60 s by engine::FixedStepLoop; `--record FILE` writes the session as a step
// script (engine::StepRecorder).
#include "app/common/PlayRecording.h"
#include "app/common/ProblemScreen.h"
#include "app/common/Registration.h"
#include "app/windowed/SdlPlatform.h"
#include "app/windowed/WindowCommands.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio_sdl/SdlMixerBackend.h"
#include "engine/audio_sdl/SdlRumble.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/headless/StepRecorder.h"
#include "engine/headless/StepScript.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/FileLock.h"
#include "engine/runtime/PauseReporter.h"
#include "engine/render/Screen.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/runtime/FixedStepLoop.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Random.h"
#include "engine/scene/World.h"
#include "game/save/SaveStore.h"
#include "game/session/Session.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace app {

namespace {

// The platform's clocks on one time line, in seconds: display frames read the performance
// counter, input events carry SDL's millisecond ticks (32 bits, wrapping).
class PlayClock {
public:
    PlayClock() : ticks_(double(SDL_GetPerformanceFrequency())) {
        offset_ = Now() - double(SDL_GetTicks64()) / 1000.0;
    }
    double Now() const { return double(SDL_GetPerformanceCounter()) / ticks_; }
    // When an event with `stamp` happened; never later than now.
    double EventTime(uint32_t stamp) const {
        const uint64_t now = SDL_GetTicks64();
        const uint64_t ms = now - uint32_t(uint32_t(now) - stamp);
        return std::min(double(ms) / 1000.0 + offset_, Now());
    }

private:
    double ticks_;
    double offset_ = 0.0;
};

std::string Echo(const std::string& s) { return engine::EchoText(s, 1000); }

}  // namespace

int RunPlay(const Options& commandLine) {
    // A played game differs every time unless --seed names the seed; a recording names the
    // one drawn, so its replay is the same game.
    Options options = commandLine;
    if (!options.seedGiven) {
        std::random_device device;
        options.seed = (uint64_t(device()) << 32) | device();
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling play: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }
    std::string error;
    if (!engine::DataDirectory::Ensure(&error)) {
        std::fprintf(stderr, "flexfling play: %s\n", error.c_str());
        return 2;
    }
    // One game per data directory: a second one would save over the first one's progress
    // (the game itself would play on without saving; a window says it more plainly by not
    // opening). Only a probe: the session's save store takes the lock for the run.
    if (engine::FileLock::TryAcquire(engine::DataDirectory::PathOf(game::SaveStore::kLockFileName)).state() ==
        engine::FileLock::State::HeldElsewhere) {
        std::fprintf(stderr,
                     "flexfling play: another instance of the game is using the data directory '%s'; close it first, "
                     "or give this one another --data\n",
                     Echo(engine::DataDirectory::Get().string()).c_str());
        return 2;
    }
    // The recording is opened, and the content's checksum taken, before the window: a path
    // that cannot be written is reported at once, and the checksum is of the content as the
    // session starts.
    std::unique_ptr<engine::StepRecorder> recorder;
    std::string checksum;
    if (!options.recordFile.empty() && !(recorder = OpenPlayRecording(options, checksum, error))) {
        std::fprintf(stderr, "flexfling play: --record: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<engine::GameWindow> window =
        engine::GameWindow::Open("Flex Fling", options.width, options.height, &error);
    if (!window) {
        std::fprintf(stderr, "flexfling play: no display to open a window on (%s); 'flexfling shot' renders frames offscreen\n",
                     error.c_str());
        return 2;
    }
    engine::SceneRenderer::ConfigureAssets(options.contentDir);
    engine::SceneRenderer renderer;
    if (!renderer.Init(&error)) {
        std::fprintf(stderr, "flexfling play: %s\n", error.c_str());
        return 3;
    }

    RegisterAllTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary content(options.contentDir);
    auto world = std::make_unique<engine::World>();  // destroyed before the library it copies from
    content.InstallSceneLoader(*world);
    world->Service<engine::Screen>().SetSize(window->drawableWidth(), window->drawableHeight());
    // The game's pointer is set step by step by the loop from the window's changes.
    engine::ScriptedPointer pointer;
    engine::Input& input = world->Service<engine::Input>();
    input.SetSource(&pointer);
    // Sound and vibration: only the window opens devices. A machine without an audio device
    // plays silently; one without a motor feels nothing.
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(options.contentDir) / "sounds");
    if (std::unique_ptr<engine::SdlMixerBackend> mixer = engine::SdlMixerBackend::Open(&error))
        world->Service<engine::AudioSystem>().SetBackend(std::move(mixer));
    else
        std::fprintf(stderr, "flexfling play: no sound, the game plays silently (%s)\n", error.c_str());
    if (std::unique_ptr<engine::SdlRumble> rumble = engine::SdlRumble::Open())
        world->Service<engine::Haptics>().SetBackend(std::move(rumble));
    engine::Random::Seed(options.seed);
    game::SessionOptions session;
    session.savedLevel = options.savedLevel;
    if (!world->Service<game::Session>().Open(content, std::move(session), error)) {
        std::fprintf(stderr, "flexfling play: %s\n", error.c_str());
        return 2;
    }
    if (!world->LoadSceneNow("level")) {
        std::fprintf(stderr, "flexfling play: the level scene did not load (%zu problem%s, listed above)\n",
                     content.errors().size(), content.errors().size() == 1 ? "" : "s");
        return 2;
    }

    // A level (or a template it places) with problems is read when the level is built, at
    // the load and at every reload: from then on the problems are shown instead of the game,
    // which is no longer stepped.
    std::unique_ptr<ProblemScreen> problem;
    auto checkContent = [&] {
        if (!problem && !content.errors().empty()) problem = std::make_unique<ProblemScreen>(content.errors());
    };
    checkContent();

    engine::FixedStepLoop loop(*world, pointer);
    if (recorder) BeginPlayRecording(*recorder, *world, loop, options, checksum);

    const PlayClock clock;
    engine::PauseReporter pause(*world);
    engine::PointerState given;  // the last change handed to the loop
    auto onEvent = [&](const SDL_Event& e) {
        std::optional<bool> paused = PauseFromEvent(e);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) paused = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) paused = false;
        if (paused) pause.SetPaused(*paused);
        // Every press and release reaches the loop with the time it happened, so it lands in
        // the step that time belongs to, even a press and release within one display frame.
        // Only presses and releases count: the game reads the position where they happen.
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_FINGERDOWN: case SDL_FINGERUP:
            case SDL_KEYDOWN: case SDL_KEYUP: {
                engine::PointerState now = window->Poll();
                if (now.held == given.held) break;
                const float limit = float(engine::StepScript::kMaxPixels);  // what a recorded step can name
                now.position = glm::clamp(now.position, engine::Vec2(-limit), engine::Vec2(limit));
                loop.PointerChanged(clock.EventTime(e.common.timestamp), now);
                given = now;
                break;
            }
            default: break;
        }
    };

    loop.Start(clock.Now());
    for (;;) {
        window->multiTouchEnabled = input.multiTouchEnabled;
        bool open = window->minimised() ? window->WaitEvents(100, onEvent) : window->PumpEvents(onEvent);
        if (!open) break;
        const double now = clock.Now();
        if (window->minimised()) {  // nothing to see; the game waits with the window
            loop.Resync(now);
            continue;
        }
        int w = window->drawableWidth(), h = window->drawableHeight();
        window->MakeCurrent();
        if (problem) {
            problem->world().Service<engine::Screen>().SetSize(w, h);
            problem->Frame(1.0f / 60.0f);
            renderer.Render(problem->world(), w, h);
            window->Present();
            continue;
        }
        world->Service<engine::Screen>().SetSize(w, h);
        loop.DisplayFrame(now);
        checkContent();
        renderer.Render(problem ? problem->world() : *world, w, h);
        window->Present();
    }
    if (recorder) {
        if (recorder->Finish(&error))
            std::fprintf(stderr, "flexfling play: recorded %llu frames into '%s'\n",
                         static_cast<unsigned long long>(recorder->lastFrame()), Echo(options.recordFile).c_str());
        else
            std::fprintf(stderr, "flexfling play: --record: %s\n", error.c_str());
    }
    // Closing the window ends the game the normal way: every OnDestroy runs (the save file is
    // written) while the window and its context still exist.
    input.SetSource(nullptr);
    world.reset();
    return 0;
}

}  // namespace app
