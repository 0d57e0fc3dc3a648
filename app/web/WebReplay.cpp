#include "app/web/WebReplay.h"

#include "app/common/LevelRun.h"
#include "app/web/WebPlaySession.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Screen.h"
#include "engine/gl/GameWindow.h"
#include "engine/gl/SceneRenderer.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>

namespace app::web {

namespace {

EM_JS(void, ff_replay_frame_drawn, (int finished), {
    if (!Module.ffFirstFrameMs) {
        Module.ffFirstFrameMs = performance.now();
        if (Module.onFirstFrame) Module.onFirstFrame();
    }
    Module.ffFrames = (Module.ffFrames || 0) + 1;
    Module.ffReplayFinished = !!finished;
});

}  // namespace

struct WebReplay::Impl {
    std::unique_ptr<engine::GameWindow> window;
    engine::SceneRenderer renderer;
    std::optional<LevelRun> run;
    std::size_t next = 0;          // the step under way
    double started = 0.0;          // page time of the first frame, seconds
    uint64_t played = 0;           // script steps (frames) played so far
    bool done = false;
    std::string failure;

    // Plays one frame of the script; false once it has no more.
    bool Step() {
        engine::HeadlessRunner& runner = *run->runner;
        while (next < run->steps.size()) {
            const engine::Step& step = run->steps[next];
            if (step.header()) {
                ++next;
                continue;
            }
            if (runner.timeLimitReached()) return false;
            if (step.atFrame()) {
                // A change at frame F is delivered once F - 1 frames have run; run-to F once F have.
                const uint64_t due = uint64_t(step.frames) - (step.kind == engine::Step::Kind::RunTo ? 0 : 1);
                if (runner.frame() < due) {
                    runner.Frame();
                    return true;
                }
            }
            const uint64_t before = runner.frame();
            const engine::StepResult result = runner.RunStep(step);
            ++next;
            if (result == engine::StepResult::Failed || result == engine::StepResult::TimeLimit) {
                failure = runner.failure().empty() ? step.text : runner.failure();
                next = run->steps.size();
                return false;
            }
            if (runner.frame() != before) return true;  // a whole step's frames ran in this one
        }
        return false;
    }
};

WebReplay::WebReplay() : impl_(std::make_unique<Impl>()) {}
WebReplay::~WebReplay() = default;

bool WebReplay::finished() const { return impl_->done; }

std::unique_ptr<WebReplay> WebReplay::Start(const Options& options, std::string* error) {
    std::unique_ptr<WebReplay> replay(new WebReplay());
    Impl& s = *replay->impl_;
    s.window = engine::GameWindow::Open("Flex Fling", 540, 960, error);
    if (!s.window) return nullptr;
    engine::SceneRenderer::ConfigureAssets(options.contentDir);
    if (!s.renderer.Init(error)) return nullptr;
    s.run = StartLevelRun(options);
    if (!s.run) {
        if (error) *error = "the replay did not start (the reason is printed above)";
        return nullptr;
    }
    return replay;
}

void WebReplay::Frame() {
    Impl& s = *impl_;
    s.window->PumpEvents();
    engine::HeadlessRunner& runner = *s.run->runner;
    const double now = emscripten_get_now() / 1000.0;
    if (s.started == 0.0) s.started = now;
    if (!s.done) {
        // The steps due by the page's clock, one 1/60 s step each, at most a few a frame.
        const uint64_t due = uint64_t(std::floor((now - s.started) / double(runner.dt()))) + 1;
        for (int i = 0; i < kMaxStepsPerFrame && s.played < due; ++i, ++s.played) {
            if (!s.Step()) {
                s.done = true;
                break;
            }
        }
        if (s.played < due) s.started = now - double(s.played) * double(runner.dt());  // a stall slows the replay
        if (s.done) {
            for (const std::string& note : runner.notes()) PrintLine(stdout, "flexfling replay: " + note);
            PrintLine(stdout, runner.StateLine());
            if (s.failure.empty())
                PrintLine(stdout, "flexfling replay: finished at frame " + std::to_string(runner.frame()));
            else
                PrintLine(stdout, "flexfling replay: stopped at frame " + std::to_string(runner.frame()) + ": " + s.failure);
            std::fflush(stdout);
        }
    }
    // Drawn at the size the game lays out for; the page scales the canvas into its box.
    const engine::Screen& screen = runner.world().Service<engine::Screen>();
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if (cw != screen.width() || ch != screen.height())
        emscripten_set_canvas_element_size("#canvas", screen.width(), screen.height());
    if (runner.frame() == 0) return;  // nothing has run yet: nothing to show
    s.window->MakeCurrent();
    s.renderer.Render(runner.world(), screen.width(), screen.height());
    ff_replay_frame_drawn(s.done ? 1 : 0);
}

}  // namespace app::web
