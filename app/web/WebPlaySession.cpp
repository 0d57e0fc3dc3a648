/*
 * Runs the playable game in a page, from opening the window to saving what a frame changed. Start
 * builds the parts in dependency order and gives up with null at the first one it cannot do
 * without. Frame then repeats one cycle: events, canvas size, due steps, drawing, storage. Presses
 * and releases go from SDL through OnEvent to the loop, which shares one scripted pointer with the
 * world's Input. SetHidden stops that cycle short after the events and restarts the loop's clock
 * on return.
 */
#include "app/web/WebPlaySession.h"

#include "app/common/LevelRun.h"
#include "app/common/Registration.h"
#include "app/web/WebStorage.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio_sdl/SdlMixerBackend.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Screen.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/runtime/FixedStepLoop.h"
#include "engine/runtime/PauseReporter.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/World.h"
#include "game/session/Session.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace app::web {

namespace {

// Seconds on the page's clock (performance.now()), the loop's time line.
double Now() { return emscripten_get_now() / 1000.0; }

// Tells the page the first frame is drawn and counts frames, for the loading screen and
// the browser test (time to the first frame, frames per second).
EM_JS(void, ff_frame_drawn, (), {
    if (!Module.ffFirstFrameMs) {
        // The stored time doubles as the mark that a first frame was seen, so onFirstFrame is
        // called once.
        Module.ffFirstFrameMs = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
    Module.ffFrames = (Module.ffFrames || 0) + 1;
});

}  // namespace

// A box of 400x800 CSS pixels on a ratio 3 screen with maxRatio 2 gives a canvas of 800x1600.
void FitCanvas(double maxRatio, int& width, int& height) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), maxRatio);
    // A collapsed box measures 0, so the floor of 1 keeps both sizes positive for the callers.
    const int w = std::max(1, int(std::lround(cssW * ratio))), h = std::max(1, int(std::lround(cssH * ratio)));
    int nowW = 0, nowH = 0;
    emscripten_get_canvas_element_size("#canvas", &nowW, &nowH);
    // Setting a canvas size clears the canvas even when the size is the same, so it is set only on
    // a change.
    if (nowW != w || nowH != h) emscripten_set_canvas_element_size("#canvas", w, h);
    width = w;
    height = h;
}

struct WebPlaySession::Impl {
    // Declared first and so destroyed last: the renderer and the world go while the window still
    // exists.
    std::unique_ptr<engine::GameWindow> window;
    engine::SceneRenderer renderer;
    std::unique_ptr<engine::ContentLibrary> content;
    std::unique_ptr<engine::World> world;  // destroyed before the library it copies from
    engine::ScriptedPointer pointer;
    std::unique_ptr<engine::FixedStepLoop> loop;
    std::unique_ptr<engine::PauseReporter> pause;
    engine::PointerState given;  // the last change handed to the loop
    double ticksOffset = 0.0;    // Now() minus SDL's ticks, for event times
    bool hidden = false;
    bool trace = false;  // ?trace: game events and pointer changes go to the console

    // Turns SDL's milliseconds into seconds on the page's clock. With an offset of 0.3, stamp 5000
    // becomes 5.3, or Now() if that is earlier, so no event lies in the future.
    double EventTime(uint32_t stamp) const { return std::min(double(stamp) / 1000.0 + ticksOffset, Now()); }

    void OnEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_FINGERDOWN: case SDL_FINGERUP:
            case SDL_KEYDOWN: case SDL_KEYUP: {
                engine::PointerState now = window->Poll();
                // Key repeats and other events that leave held as it was stop here, so the loop
                // gets presses and releases in alternation.
                if (now.held == given.held) break;
                // SDL scales positions to the canvas it would have made (the device's full pixel
                // ratio); the canvas drawn is FitCanvas's, whose ratio is capped.
                int cw = 0, ch = 0;
                emscripten_get_canvas_element_size("#canvas", &cw, &ch);
                // With a drawable 1200 wide and a canvas 800 wide, x = 600 becomes 400. The test
                // avoids dividing by zero.
                if (window->drawableWidth() > 0 && window->drawableHeight() > 0)
                    now.position *= engine::Vec2(float(cw) / float(window->drawableWidth()),
                                                 float(ch) / float(window->drawableHeight()));
                if (trace)
                    std::printf("flexfling pointer: %s %.1f %.1f of %dx%d\n", now.held ? "down" : "up",
                                double(now.position.x), double(now.position.y), cw, ch);
                // Clamped after scaling, since the limit applies to canvas pixels; the trace line
                // above shows the position before the clamp.
                const float limit = float(engine::StepScript::kMaxPixels);
                now.position = glm::clamp(now.position, engine::Vec2(-limit), engine::Vec2(limit));
                loop->PointerChanged(EventTime(e.common.timestamp), now);
                given = now;
                break;
            }
            default: break;
        }
    }
};

WebPlaySession::WebPlaySession() : impl_(std::make_unique<Impl>()) {}

// The world is null when Start failed before creating it. Otherwise Input lets go of the pointer
// first, and the world is torn down while the other members are still alive.
WebPlaySession::~WebPlaySession() {
    if (impl_->world) {
        impl_->world->Service<engine::Input>().SetSource(nullptr);
        impl_->world.reset();
    }
}

// On a null return the half-built session is destroyed by its unique_ptr.
std::unique_ptr<WebPlaySession> WebPlaySession::Start(const Options& options, std::string* error) {
    std::unique_ptr<WebPlaySession> session(new WebPlaySession());
    Impl& s = *session->impl_;
    int w = 0, h = 0;
    FitCanvas(kMaxPixelRatio, w, h);
    s.window = engine::GameWindow::Open("Flex Fling", w, h, error);
    if (!s.window) return nullptr;
    FitCanvas(kMaxPixelRatio, w, h);  // opening the window may have sized the canvas its own way
    engine::SceneRenderer::ConfigureAssets(options.contentDir);
    if (!s.renderer.Init(error)) return nullptr;

    RegisterAllTypes(engine::TypeRegistry::Global());
    s.content = std::make_unique<engine::ContentLibrary>(options.contentDir);
    s.world = std::make_unique<engine::World>();
    s.content->InstallSceneLoader(*s.world);
    // Size and pointer are set before the session opens and the level loads, so both already see
    // the real canvas.
    s.world->Service<engine::Screen>().SetSize(w, h);
    s.world->Service<engine::Input>().SetSource(&s.pointer);
    s.trace = options.trace;
    if (options.trace) {
        engine::World* world = s.world.get();  // the session's; the sink goes with the page
        engine::RunnerHooks::SetTraceSink([world](std::string_view event, const nlohmann::json& args) {
            const engine::TraceEvent e{world->time().frameCount, world->time().time, std::string(event), args};
            PrintLine(stdout, engine::HeadlessRunner::FormatTraceLine(e));
        });
    }
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(options.contentDir) / "sounds");
    // Holds the reason for missing sound, which is only a warning, and is then reused for the
    // session's error, which ends Start.
    std::string why;
    if (std::unique_ptr<engine::SdlMixerBackend> mixer = engine::SdlMixerBackend::Open(&why))
        s.world->Service<engine::AudioSystem>().SetBackend(std::move(mixer));
    else
        engine::Log::Warn("no sound (" + why + ")");
    // The game's session (design, saved record, services) opens before the scene, as on the
    // desktop.
    game::SessionOptions run;
    run.savedLevel = options.savedLevel;
    if (!s.world->Service<game::Session>().Open(*s.content, std::move(run), why)) {
        if (error) *error = why;
        return nullptr;
    }
    if (!s.world->LoadSceneNow("level")) {
        if (error)
            *error = "the level scene did not load (" + std::to_string(s.content->errors().size()) + " problems, listed above)";
        return nullptr;
    }
    // This is the same pointer object Input reads, which is how a change given to the loop reaches
    // the game.
    s.loop = std::make_unique<engine::FixedStepLoop>(*s.world, s.pointer);
    s.pause = std::make_unique<engine::PauseReporter>(*s.world);
    // If the page's clock reads 12.5 s when SDL's ticks read 12200 ms, the offset is 0.3 s.
    s.ticksOffset = Now() - double(SDL_GetTicks64()) / 1000.0;
    // Started last, so the time spent loading does not count as steps due.
    s.loop->Start(Now());
    return session;
}

void WebPlaySession::Frame() {
    Impl& s = *impl_;
    // Copied before the events are pumped, so a change the game made in its last step applies to
    // this frame's touches.
    s.window->multiTouchEnabled = s.world->Service<engine::Input>().multiTouchEnabled;
    s.window->PumpEvents([&](const SDL_Event& e) { s.OnEvent(e); });
    // Events are drained even while hidden, so they do not pile up; steps and drawing are skipped.
    if (s.hidden) return;
    int w = 0, h = 0;
    FitCanvas(kMaxPixelRatio, w, h);
    s.world->Service<engine::Screen>().SetSize(w, h);
    s.loop->DisplayFrame(Now());
    s.window->MakeCurrent();
    s.renderer.Render(*s.world, w, h);
    ff_frame_drawn();
    FlushIfChanged();
}

void WebPlaySession::SetHidden(bool hidden) {
    Impl& s = *impl_;
    // A repeated notice changes nothing, so it causes no second flush or clock restart.
    if (hidden == s.hidden) return;
    s.hidden = hidden;
    // Must come before FlushNow: the pause makes the game save, and the flush then carries that
    // save to IndexedDB.
    s.pause->SetPaused(hidden);
    if (hidden) {
        FlushNow();
        engine::Log::Info("page hidden: the game is paused and its data saved");
    } else {
        // Without this, 30 s away would count as 1800 steps of 1/60 s.
        s.loop->Resync(Now());
        engine::Log::Info("page shown: the game goes on");
    }
}

}  // namespace app::web
