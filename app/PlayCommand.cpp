// flexfling play: the game in a window, driven by the mouse, a finger or the space bar.
#include "app/Commands.h"
#include "app/Registration.h"
#include "app/SdlPlatform.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/sdl/SdlMixerBackend.h"
#include "engine/audio/sdl/SdlRumble.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/runtime/PauseReporter.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GameWindow.h"
#include "engine/render/gl/SceneRenderer.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace app {

namespace {
// A stall (a breakpoint, a dragged window) never turns into one giant step.
constexpr float kMaxFrameDelta = 0.1f;
}  // namespace

int RunPlay(const Options& options) {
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
    engine::Input& input = world->Service<engine::Input>();
    input.SetSource(window.get());
    // Sound and vibration: only the window opens devices. A machine without an audio device
    // plays silently; one without a motor feels nothing.
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(options.contentDir) / "sounds");
    if (std::unique_ptr<engine::SdlMixerBackend> mixer = engine::SdlMixerBackend::Open(&error))
        world->Service<engine::AudioSystem>().SetBackend(std::move(mixer));
    else
        std::fprintf(stderr, "flexfling play: no sound (%s)\n", error.c_str());
    if (std::unique_ptr<engine::SdlRumble> rumble = engine::SdlRumble::Open())
        world->Service<engine::Haptics>().SetBackend(std::move(rumble));
    if (!world->LoadSceneNow("level")) {
        std::fprintf(stderr, "flexfling play: the level scene did not load (%zu problem%s, listed above)\n",
                     content.errors().size(), content.errors().size() == 1 ? "" : "s");
        return 2;
    }

    engine::PauseReporter pause(*world);
    auto onEvent = [&](const SDL_Event& e) {
        std::optional<bool> paused = PauseFromEvent(e);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) paused = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) paused = false;
        if (paused) pause.SetPaused(*paused);
        // Every change of the pointer is seen, even a press and release within one frame.
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_FINGERDOWN: case SDL_FINGERUP:
            case SDL_KEYDOWN: case SDL_KEYUP: input.Poll(); break;
            default: break;
        }
    };

    const double ticks = double(SDL_GetPerformanceFrequency());
    uint64_t last = SDL_GetPerformanceCounter();
    for (;;) {
        window->multiTouchEnabled = input.multiTouchEnabled;
        bool open = window->minimised() ? window->WaitEvents(100, onEvent) : window->PumpEvents(onEvent);
        if (!open) break;
        uint64_t now = SDL_GetPerformanceCounter();
        float dt = std::min(float(double(now - last) / ticks), kMaxFrameDelta);
        last = now;
        if (window->minimised()) continue;  // nothing to see; the game waits with the window
        int w = window->drawableWidth(), h = window->drawableHeight();
        world->Service<engine::Screen>().SetSize(w, h);
        engine::RunFrame(*world, dt);
        window->MakeCurrent();
        renderer.Render(*world, w, h);
        window->Present();
    }
    // Closing the window ends the game the normal way: every OnDestroy runs (the save file is
    // written) while the window and its context still exist.
    input.SetSource(nullptr);
    world.reset();
    return 0;
}

}  // namespace app
