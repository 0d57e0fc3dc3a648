// What the services cost the main thread.
//
// ProgressionEnqueue: one progression report through QueuedAnalytics (stamp, one line
//   appended to the queue file, a wake-up of the uploader), no collector.
// ServicesFrame/N: one frame of the level scene with the pointer held (the throw bar swings),
//   N = 0: no services (the session made none); 1: the shipped settings (no collector);
//   2: a collector on 127.0.0.1 that never answers, the uploader retrying every few tens of
//   milliseconds with short time-outs. Wall time per frame is the benchmark's time; cpu_us
//   is the main thread's CPU time per frame and requests the uploads tried meanwhile.
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/platform/DataDirectory.h"
#include "game/services/QueuedAnalytics.h"
#include "game/services/GameServices.h"
#include "game/session/Session.h"
#include "support/LoopbackCollector.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

double ThreadMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) * 1e-3;
}

void ProgressionEnqueue(benchmark::State& state) {
    testsupport::TempDir data;
    engine::DataDirectory::Set(data.path());
    game::QueuedAnalytics analytics({}, data / game::QueuedAnalytics::kQueueFolder);
    analytics.Initialize();
    for (auto _ : state)
        analytics.ReportProgression(game::ProgressionStatus::Failed, "Level_fail", "Level 12", "0");
    engine::DataDirectory::Set({});
}
BENCHMARK(ProgressionEnqueue)->Unit(benchmark::kMicrosecond);

void ServicesFrame(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    testsupport::TempDir data;
    std::unique_ptr<testsupport::LoopbackCollector> collector;
    game::QueuedAnalytics* analytics = nullptr;
    game::SessionOptions session;
    session.savedLevel = 30;  // the first template, without the tutorial
    if (mode == 0) session.makeServices = [](const game::ServiceSettings&) { return game::GameServices::Set{}; };
    if (mode == 2) {
        collector = std::make_unique<testsupport::LoopbackCollector>();
        collector->SetDefault(testsupport::LoopbackCollector::kHang);
        session.makeServices = [&](const game::ServiceSettings& m) {
            game::GameServices::Set s = game::GameServices::Make(m, data.path());
            game::AnalyticsSettings settings = m.analyticsSettings;
            settings.collector.url = collector->url();
            engine::UploadSettings tuning;
            tuning.backoff = {.initialSeconds = 0.01, .maxSeconds = 0.04};
            tuning.http.timeout = std::chrono::milliseconds(30);
            auto queued =
                std::make_unique<game::QueuedAnalytics>(settings, data / game::QueuedAnalytics::kQueueFolder, tuning);
            analytics = queued.get();
            s.analytics = std::move(queued);
            return s;
        };
    }
    {
        engine::HeadlessRunner run(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data.path(), std::move(session)));
        if (!run.Load()) {
            state.SkipWithError("the level scene did not load");
            return;
        }
        run.pointer().Press();
        run.Frames(2);
        // The level has started and its report is queued; with a collector, uploads are failing.
        double cpu = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadMicros();
            run.Frame();
            cpu += ThreadMicros() - c0;
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["cpu_us"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
        if (analytics) state.counters["requests"] = double(analytics->uploader()->stats().requests);
        if (collector) collector->ReleaseHung();
    }
}
BENCHMARK(ServicesFrame)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
