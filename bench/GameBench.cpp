// The throw loop played headless on the real content, without rendering.
//
// WholeLevel/T plays level template T (0..2) from its first frame to its last base with a
// scripted good throw on every segment, as `flexfling sim` would, and reports
//   sim_speed  simulated seconds per wall-clock second (the goal is at least 1000);
//   max_frame  the heaviest frame of the run, in microseconds of this thread's CPU time (wall
//              time would mostly measure the scheduler on a busy machine).
//   level_changes, change_frame_us, steady_frame_us
//              the player's shown level changes per run (gates, ring bonuses), and the mean
//              CPU time of the frames with such a change against all other frames: the body,
//              skin and label work happens only in the former.
// Every level template carries gates and a ring target, met on the way.
// The scene load is excluded (ContentBench covers it).
// CollapseFrame times the single frame in which the third short throw on the first segment
// collapses it (the hit, the shrink tweens, every fragment turned dynamic and the collapse
// event), and AfterCollapseFrame the frame after it, when the physics first moves the
// falling fragments; both in CPU time too.
// Minigame plays the first template to its end with a player strong enough to punch every
// enemy of the final minigame (15 cubes with their enemies, several ragdolls flying at once
// while cubes are marked) and then beat the boss, and reports the heaviest frame of the throws
// (level_max_frame_us) and of the minigame (minigame_max_frame_us), in CPU time.
// Instructions: run under callgrind, every frame of Minigame is measured on its own
// (bench/frame_instructions.sh --bench prints the heaviest of each part).
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "game/core/GameEvents.h"
#include "game/session/Session.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerState.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

// Good releases per segment, in bar steps of 1/60 (the middle of each base window; the
// scenario tests measure the windows: tests/game/scenario/ScenarioRun.h).
// The design lists thirty templates: saved level t + 30 plays template t without the tutorial.
constexpr int kTemplateCount = 30;
const std::vector<std::vector<int>> kGoodThrow = {{38, 43, 37}, {49, 45, 45, 37}, {40, 44, 45, 36, 41}};
// Where a stronger enemy knocks the player back on the way, the soft release from there that
// reaches the base: {template, segment, release}.
struct AfterKnockback {
    int templateIndex, segment, release;
};
const std::vector<AfterKnockback> kAfterKnockback = {{1, 2, 32}};

class BenchRun {
public:
    explicit BenchRun(int savedLevel) {
        dir_ = std::filesystem::temp_directory_path() / ("flexfling-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        game::SessionOptions session;
        session.savedLevel = savedLevel;
        runner_ = std::make_unique<engine::HeadlessRunner>(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", dir_, session));
        ok_ = runner_->Load();
    }
    ~BenchRun() {
        runner_.reset();
        std::filesystem::remove_all(dir_);
    }
    bool ok() const { return ok_; }
    engine::HeadlessRunner& operator*() { return *runner_; }
    engine::HeadlessRunner* operator->() { return runner_.get(); }
    game::PlayerController& player() { return *runner_->world().FindFirst<game::PlayerController>(); }
    game::PlayerState& state() { return *runner_->world().FindFirst<game::PlayerState>(); }
    void ThrowAtBarStep(int step) { runner_->Throw((static_cast<float>(step) - 0.5f) / 60.0f); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    bool ok_ = false;
};

int gLevelUpdates = 0;  // OnPlayerUpdateLevel raises so far
void CountLevelUpdate(int32_t) { ++gLevelUpdates; }

void WholeLevel(benchmark::State& state) {
    const int t = static_cast<int>(state.range(0));
    double simulated = 0.0, heaviest = 0.0;
    double changeMicros = 0.0, steadyMicros = 0.0;
    long changeFrames = 0, steadyFrames = 0, runs = 0;
    game::GameEvents::OnPlayerUpdateLevel.Add(&CountLevelUpdate);
    struct Unsubscribe {
        ~Unsubscribe() { game::GameEvents::OnPlayerUpdateLevel.Remove(&CountLevelUpdate); }
    } unsubscribe;
    std::unique_ptr<BenchRun> level;
    for (auto _ : state) {
        state.PauseTiming();
        level.reset();  // the last run's destruction and this run's load are not timed
        level = std::make_unique<BenchRun>(t + kTemplateCount);  // this template, without the first level's tutorial
        BenchRun& run = *level;
        if (!run.ok()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        state.ResumeTiming();
        const double start = run->time();
        // Frames are timed one by one; the steps drive the pointer exactly as `sim` does.
        auto timedFrames = [&](auto&& until) {
            while (!until()) {
                const int updatesBefore = gLevelUpdates;
                const double t0 = ThreadMicros();
                run->Frame();
                const double spent = ThreadMicros() - t0;
                heaviest = std::max(heaviest, spent);
                if (gLevelUpdates != updatesBefore) {
                    changeMicros += spent;
                    ++changeFrames;
                } else {
                    steadyMicros += spent;
                    ++steadyFrames;
                }
            }
        };
        run->Frames(2);
        game::PlayerState& playerState = run.state();
        const auto& throws = kGoodThrow[static_cast<std::size_t>(t)];
        for (int segment = 0; segment < static_cast<int>(throws.size()); ++segment) {
            run.ThrowAtBarStep(throws[static_cast<std::size_t>(segment)]);
            timedFrames([&] { return playerState.throwInputEnabled; });  // the reset after the base is over
            for (const AfterKnockback& k : kAfterKnockback) {
                if (k.templateIndex != t || k.segment != segment) continue;
                run.ThrowAtBarStep(k.release);
                timedFrames([&] { return playerState.throwInputEnabled; });
            }
        }
        simulated += run->time() - start;
        ++runs;
        if (playerState.currentSplineIndex != static_cast<int>(kGoodThrow[static_cast<std::size_t>(t)].size())) {
            state.SkipWithError("a good throw missed its base: retune kGoodThrow");
            return;
        }
    }
    level.reset();
    state.counters["sim_speed"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["max_frame_us"] = heaviest;
    state.counters["level_changes"] = runs ? double(changeFrames) / double(runs) : 0.0;
    state.counters["change_frame_us"] = changeFrames ? changeMicros / double(changeFrames) : 0.0;
    state.counters["steady_frame_us"] = steadyFrames ? steadyMicros / double(steadyFrames) : 0.0;
}
BENCHMARK(WholeLevel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Plays two short throws on the first segment, then a third up to (but not including) the
// frame in which it stops, and returns how many frames that took from the release.
int FramesToCollapse(BenchRun& run) {
    run->Frames(2);
    for (int i = 0; i < 2; ++i) run->Run("throw 0; until OnPlayerPositionResetted");
    run.ThrowAtBarStep(0);
    int frames = 0;
    game::PlayerState& playerState = run.state();
    while (playerState.isPlayerMoving && frames < 600) {
        run->Frame();
        ++frames;
    }
    return frames;
}

void CollapseFrames(benchmark::State& state, bool after) {
    int frames = 0;
    {
        BenchRun probe(3);
        if (!probe.ok()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        frames = FramesToCollapse(probe);
    }
    for (auto _ : state) {
        BenchRun run(kTemplateCount);
        run->Frames(2);
        for (int i = 0; i < 2; ++i) run->Run("throw 0; until OnPlayerPositionResetted");
        run.ThrowAtBarStep(0);
        run->Frames(frames - 1 + (after ? 1 : 0));
        if (!after && run->world().Service<game::SegmentRegistry>().segment(0)->pathCollapsed) {
            state.SkipWithError("the segment collapsed before the timed frame");
            return;
        }
        const double t0 = ThreadMicros();
        run->Frame();
        state.SetIterationTime((ThreadMicros() - t0) * 1e-6);
        if (!run->world().Service<game::SegmentRegistry>().segment(0)->pathCollapsed) {
            state.SkipWithError("the timed frame was not the collapse");
            return;
        }
    }
}
void CollapseFrame(benchmark::State& state) { CollapseFrames(state, false); }
void AfterCollapseFrame(benchmark::State& state) { CollapseFrames(state, true); }
BENCHMARK(CollapseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(AfterCollapseFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

// One frame, measured on its own when running under callgrind (its instructions are dumped
// with `label`); returns the frame's CPU time in microseconds.
double MeasuredFrame(engine::HeadlessRunner& run, const char* label) {
    const bool counting = RUNNING_ON_VALGRIND;
    if (counting) CALLGRIND_ZERO_STATS;
    const double t0 = ThreadMicros();
    run.Frame();
    const double spent = ThreadMicros() - t0;
    if (counting) CALLGRIND_DUMP_STATS_AT(label);
    return spent;
}

void Minigame(benchmark::State& state) {
    double levelMax = 0.0, minigameMax = 0.0;
    int minigameFrames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchRun run(kTemplateCount);  // the first template, without the tutorial
        if (!run.ok()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        state.ResumeTiming();
        run->Frames(2);
        game::PlayerController& p = run.player();
        game::PlayerState& playerState = run.state();
        p.SetLevel(100000);  // beats every enemy of the walk: each one turns into a ragdoll
        auto frames = [&](auto&& until, const char* label, double& heaviest) {
            for (int guard = 0; !until() && guard < 6000; ++guard)
                heaviest = std::max(heaviest, MeasuredFrame(*run, label));
        };
        for (int step : kGoodThrow[0]) {
            run.ThrowAtBarStep(step);
            frames([&] { return playerState.throwInputEnabled || playerState.isMinigame; }, "level", levelMax);
        }
        if (!playerState.isMinigame) {
            run.ThrowAtBarStep(20);  // off the last base
            frames([&] { return playerState.isMinigame; }, "level", levelMax);
        }
        const double start = run->time();
        frames([&] { return !run->Events("OnLevelCompleted").empty(); }, "minigame", minigameMax);
        minigameFrames = static_cast<int>((run->time() - start) / run->dt());
        if (run->Events("OnFinalBossDefeated").empty()) {
            state.SkipWithError("the walk did not reach the boss");
            return;
        }
    }
    state.counters["level_max_frame_us"] = levelMax;
    state.counters["minigame_max_frame_us"] = minigameMax;
    state.counters["minigame_frames"] = minigameFrames;
}
BENCHMARK(Minigame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
