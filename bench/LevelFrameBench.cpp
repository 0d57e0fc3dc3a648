// What one rendered frame of a real level costs: the level scene played headless to a fixed
// moment of level 30, then drawn offscreen at a phone's 540 x 960 on whatever GL ES 3.0
// driver EGL finds (llvmpipe on a machine without a GPU).
//
// LevelFrame/throw: the first throw of level 30 in flight (the path, gates, enemies near and
// far, the scenery). LevelFrame/minigame: level 30's final minigame, 3 s into the walk (every
// cube's enemy standing, ragdolls flying, confetti). Each scene is played once; then one frame
// is drawn to warm up (shaders compiled, GPU copies made), one more game frame runs, and that
// frame is drawn and measured:
//   draw_calls, instances, triangles  as the GL backend counts them;
//   list_us, frame_us                 CPU time of the scene's draw list (FrameBuilder) and of
//                                     the whole frame (lists, drawing, waiting for the driver).
// Under callgrind every measured part is dumped with a label (scene-list: FrameBuilder,
// overlay-list: OverlayBuilder, frame: the whole frame, the lists included), and each
// iteration measures another game frame. bench/render_instructions.sh prints the
// instructions of the labels and is the gate: with llvmpipe on one thread the throw's scene
// list is held to 1 M instructions and its frame to 200 M (the goal is 150 M; see there).
// FF_FRAME_PNG (a folder) writes the measured frame of each scene there as <scene>.png;
// FF_FRAME_BATCHES=1 lists its batches on stderr.
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/SceneRenderer.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

namespace {

constexpr int kFrameWidth = 540, kFrameHeight = 960;
constexpr int kLevel30 = 29;  // saved level index

// The first throw of level 30 (the solver's first release), 0.3 s into its flight.
constexpr const char* kThrowSteps = "frames 2; hold 0.575; wait 0.3";
// Level 30's winning line to the minigame's trigger, then 3 s of its walk. The line is the
// solver's, read from world.json beside this program (scripts/check-world writes it) so that
// retuned content needs no edit here; without that file, the line below (the shipped level
// when this was written; `flexfling solve --level 30` prints the current one).
constexpr const char* kMinigameFallback =
    "frames 2; hold 0.575; until OnPlayerPositionResetted; hold 0.658333; until OnPlayerPositionResetted;"
    "hold 1.841667; until OnPlayerPositionResetted; hold 0.508333; until OnPlayerPositionResetted;"
    "hold 1.008333; until OnPlayerPositionResetted; hold 1.425; until OnPlayerPositionResetted;"
    "hold 0.408333; until OnPlayerPositionResetted; hold 0.808333; until OnPlayerPositionResetted;"
    "hold 0.591667; until OnPlayerPositionResetted; hold 0.491667; until OnFinalMinigameTriggered; wait 3";

std::string MinigameSteps() {
    std::error_code ec;
    const std::filesystem::path world = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "world.json";
    std::ifstream in(world);
    for (std::string line; in && std::getline(in, line);) {
        const engine::Json r = engine::Json::parse(line, nullptr, false);
        if (!r.is_object() || r.value("level", -1) != kLevel30 || !r.contains("script") || !r["script"].is_string()) continue;
        // The solver's line ends with the completion; stop at the trigger instead.
        std::string script = r["script"].get<std::string>();
        const std::size_t end = script.rfind("until OnLevelCompleted");
        if (end == std::string::npos) break;
        return script.substr(0, end) + "until OnFinalMinigameTriggered\nwait 3\n";
    }
    return kMinigameFallback;
}

double FrameThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

std::unique_ptr<engine::OffscreenContext>& LevelFrameContext() {
    static std::unique_ptr<engine::OffscreenContext> ctx = [] {
        std::string error;
        auto c = engine::OffscreenContext::Create(kFrameWidth, kFrameHeight, &error);
        if (!c) std::fprintf(stderr, "level frame bench: %s\n", error.c_str());
        return c;
    }();
    return ctx;
}

// Starts counting (callgrind: zeroes the counters) and stops with a dump under `label`.
struct MeasuredPart {
    explicit MeasuredPart(const char* label) : label_(label) {
        if (RUNNING_ON_VALGRIND) CALLGRIND_ZERO_STATS;
        t0_ = FrameThreadMicros();
    }
    double Stop() {
        const double spent = FrameThreadMicros() - t0_;
        if (RUNNING_ON_VALGRIND) CALLGRIND_DUMP_STATS_AT(label_);
        return spent;
    }

private:
    const char* label_;
    double t0_;
};

void LevelFrame(benchmark::State& state, const char* steps, const char* scene) {
    auto& ctx = LevelFrameContext();
    if (!ctx) {
        state.SkipWithError("no offscreen GL ES 3.0 context");
        return;
    }
    const std::filesystem::path content = std::filesystem::path(FF_SOURCE_DIR) / "content";
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("flexfling-level-frame-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    app::Options options;
    options.command = "shot";
    options.contentDir = content.string();
    options.dataDir = data.string();
    options.savedLevel = kLevel30;
    options.steps = steps;
    {
        std::optional<app::LevelRun> run = app::StartLevelRun(options, [](engine::HeadlessRunner& r) {
            r.world().Service<engine::Screen>().SetSize(kFrameWidth, kFrameHeight);
        });
        if (!run) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        engine::HeadlessRunner& runner = *run->runner;
        if (!runner.RunSteps(run->steps)) {
            state.SkipWithError("the steps did not finish: the level's winning line changed?");
            return;
        }
        ctx->Bind();
        engine::SceneRenderer::ConfigureAssets(content);
        engine::SceneRenderer renderer;
        std::string error;
        if (!renderer.Init(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        renderer.Render(runner.world(), kFrameWidth, kFrameHeight);  // warm up: shaders, GPU copies, the atlas
        ctx->Finish();
        // Under callgrind (bench/render_instructions.sh) only what follows is instrumented.
        if (RUNNING_ON_VALGRIND) CALLGRIND_START_INSTRUMENTATION;
        double listMicros = 0.0, frameMicros = 0.0;
        for (auto _ : state) {
            runner.Frame();
            MeasuredPart frame("frame");
            {
                MeasuredPart list("scene-list");
                renderer.BuildScene(runner.world(), kFrameWidth, kFrameHeight);
                listMicros = list.Stop();
            }
            {
                MeasuredPart overlay("overlay-list");
                renderer.BuildOverlays(runner.world(), kFrameWidth, kFrameHeight);
                overlay.Stop();
            }
            renderer.Draw();
            ctx->Finish();
            frameMicros = frame.Stop();
        }
        const engine::RenderStats s = renderer.lastFrame();
        state.counters["draw_calls"] = s.drawCalls;
        state.counters["instances"] = s.instances;
        state.counters["triangles"] = s.triangles;
        state.counters["list_us"] = listMicros;
        state.counters["frame_us"] = frameMicros;
        state.SetLabel(ctx->renderer());
        if (std::getenv("FF_FRAME_BATCHES")) {
            const engine::DrawList& l = renderer.drawList();
            for (const engine::BodyBatch& b : l.bodyBatches)
                std::fprintf(stderr, "%s bodies: %u x %zu triangles\n", scene, b.bodyCount, b.mesh->triangleCount());
            for (const engine::MeshBatch& b : l.batches) {
                std::size_t tris = 0;
                for (uint32_t m = 0; m < b.meshCount; ++m) tris += l.meshes[b.firstMesh + m]->triangleCount();
                std::fprintf(stderr, "%s %s%s: %u instances, %zu triangles, smoothness %.2f%s%s\n", scene,
                             b.merged ? "merged " : "", l.meshes[b.firstMesh]->name.c_str(), b.instanceCount,
                             b.merged ? tris : tris * b.instanceCount, b.smoothness,
                             b.shading == engine::Shading::unlit ? ", unlit" : "", b.transparent ? ", transparent" : "");
            }
        }
        if (const char* dir = std::getenv("FF_FRAME_PNG")) {
            std::vector<uint8_t> pixels = ctx->ReadPixels();
            engine::WritePng((std::filesystem::path(dir) / (std::string(scene) + ".png")).string(), kFrameWidth, kFrameHeight,
                             pixels.data(), true, &error);
        }
    }
    std::filesystem::remove_all(data);
}

void LevelFrameThrow(benchmark::State& state) { LevelFrame(state, kThrowSteps, "throw"); }
void LevelFrameMinigame(benchmark::State& state) { LevelFrame(state, MinigameSteps().c_str(), "minigame"); }
BENCHMARK(LevelFrameThrow)->Name("LevelFrame/throw")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelFrameMinigame)->Name("LevelFrame/minigame")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
