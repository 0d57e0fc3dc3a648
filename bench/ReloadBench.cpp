// The reload between two levels, played headless on the real content.
//
// SceneReload/next and SceneReload/retry press the end screen's button (the press itself is
// not timed) and time, in this thread's CPU time, the frames from the one whose release clicks
// the button — it asks for the reload, which runs at the end of that frame — through the
// first frame of the new level, in which the generator copies the level in and raises
// OnLevelGenerated. The frame after it, when the new path segments break up their decks, is
// reported apart as `first_play_frame_us`, and the reload's wall-clock time, which includes
// writing the save file to disk, as `reload_wall_us`. The goal for the reload is at most 5 ms
// of CPU time.
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"
#include "game/core/GameEvents.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace {

double CpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

void SceneReload(benchmark::State& state, bool next) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("flexfling-reload-bench-" + std::to_string(::getpid()));
    double after = 0.0, wall = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        game::SessionOptions session;
        session.savedLevel = 30;  // the first template, without the tutorial
        engine::HeadlessRunner run(app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", dir, session));
        if (!run.Load()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        run.Frames(2);
        if (next) game::LevelFlow::Of(run.world()).CompleteLevel();
        else game::LevelFlow::Of(run.world()).FailLevel();
        run.Wait(1.1);
        run.ClearTrace();
        run.pointer().MoveTo({270.0f, 150.0f});  // the centre of either button on a 540 x 960 screen
        run.pointer().Press();
        run.Frame();
        run.pointer().Release();
        const auto w0 = std::chrono::steady_clock::now();
        const double t0 = CpuMicros();
        int frames = 0;
        while (run.Events("OnLevelGenerated").empty() && frames < 10) {
            run.Frame();
            ++frames;
        }
        state.SetIterationTime((CpuMicros() - t0) * 1e-6);
        wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - w0).count();
        if (run.Events("OnLevelGenerated").empty()) {
            state.SkipWithError("the button did not reload the level");
            return;
        }
        const double t1 = CpuMicros();
        run.Frame();
        after += CpuMicros() - t1;
    }
    std::filesystem::remove_all(dir);
    state.counters["first_play_frame_us"] = benchmark::Counter(after / double(state.iterations()));
    state.counters["reload_wall_us"] = benchmark::Counter(wall / double(state.iterations()));
}
void SceneReloadNext(benchmark::State& state) { SceneReload(state, true); }
void SceneReloadRetry(benchmark::State& state) { SceneReload(state, false); }
BENCHMARK(SceneReloadNext)->Name("SceneReload/next")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(SceneReloadRetry)->Name("SceneReload/retry")->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

}  // namespace
