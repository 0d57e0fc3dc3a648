// Soak: thousands of attempts in one process on the real content, each ending in a scene
// reload, as a long session of play would: three throws anywhere on the bar and a failure,
// a failure at once, a completion (both raised as the fights raise them), each followed by
// its end screen and the retry or next button, in a fixed pseudo-random mix.
//
// After every reload it checks that the game's handler lists (every GameEvents list) and the
// world's object and component counts are back to what they were the first time the same
// level was loaded (the same level number: templates repeat every 30 levels, but the
// scenery's layout follows the level number, so level 60 need not count what level 30 did),
// and that the level really advanced or stayed. Memory is sampled every tenth of the run:
// the heap in use (what a leak grows), the resident set and its peak; the figures are printed, and built with AddressSanitizer the run
// also ends with its leak check. Exit code 1 on any mismatch.
//
// Usage: flexfling_soak [ATTEMPTS] (default 2000)
#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/platform/Log.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"

#include <sys/resource.h>
#include <unistd.h>
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define __SANITIZE_ADDRESS__ 1  // clang's spelling of what GCC defines
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator statistics (sanitizer/allocator_interface.h, which GCC
// does not install).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using game::GameEvents;

// Every handler list of the game, summed: a reload must leave it as the level found it.
std::size_t Handlers() {
    return GameEvents::OnLevelGenerated.size() + GameEvents::OnLevelStarted.size() +
           GameEvents::OnLevelCompleted.size() + GameEvents::OnLevelFailed.size() + GameEvents::OnGemCollected.size() +
           GameEvents::OnEnemyGetHit.size() + GameEvents::OnHazardGetHit.size() +
           GameEvents::OnPlayerUpdateLevel.size() + GameEvents::OnThrowBarUpdate.size() +
           GameEvents::OnGateTriggered.size() + GameEvents::OnTerrainChanged.size() +
           GameEvents::OnFinalMinigameTriggered.size() + GameEvents::OnFinalBossDefeated.size() +
           GameEvents::OnTutorialStageChanged.size() + GameEvents::OnPlayerHitWater.size() +
           GameEvents::OnPlayerPositionResetted.size() + GameEvents::OnPathSegmentCollapse.size() +
           GameEvents::OnCircularMultiplierTriggered.size();
}

// Resident set size now, in MiB (Linux; 0 where /proc is missing).
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0.0;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the program has allocated and not yet freed, in MiB: the figure a leak grows.
double HeapMiB() {
#if defined(__SANITIZE_ADDRESS__)
    return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#elif defined(__GLIBC__)
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

double PeakMiB() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Counts {
    std::size_t handlers, objects, components;
    bool operator==(const Counts&) const = default;
};


}  // namespace

int main(int argc, char** argv) {
    long attempts = 2000;
    if (argc > 2 || (argc == 2 && (std::from_chars(argv[1], argv[1] + std::string_view(argv[1]).size(), attempts).ec !=
                                       std::errc() ||
                                   attempts < 1 || attempts > 1000000))) {
        std::fprintf(stderr, "usage: flexfling_soak [ATTEMPTS]   (1 to 1000000, default 2000)\n");
        return 2;
    }
    engine::Log::SetThreshold(engine::LogLevel::Error);
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("flexfling-soak-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);

    int status = 0;
    {
        game::SessionOptions session;
        session.savedLevel = 3;  // past the first level's tutorial
        engine::HeadlessRunner run(app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data, session));
        if (!run.Load()) {
            std::fprintf(stderr, "soak: the level scene did not load\n");
            return 1;
        }
        auto Level = [&] { return run.world().Service<game::Session>().savedLevel(); };
        game::LevelFlow& flow = game::LevelFlow::Of(run.world());
        auto fail = [&](long attempt, const std::string& what) {
            std::fprintf(stderr, "soak: attempt %ld (level %d): %s\n", attempt, Level(), what.c_str());
            status = 1;
        };
        // Counts are compared once a load has settled: the path's decks are cut a step a frame
        // over the level's first seconds the first time a level is built, and at once from the
        // kept cut on a later load, so two frames in, a first load and a reload differ.
        auto settle = [&] {
            run.Wait(4.0);
            run.ClearTrace();
        };
        settle();
        std::map<int, Counts> firstSeen;  // by saved level
        std::mt19937 random(1234);
        const long report = std::max(1L, attempts / 10);
        std::printf("%10s %8s %8s %10s %10s %10s %10s\n", "attempts", "level", "handlers", "objects", "heap_mib", "rss_mib",
                    "peak_mib");
        long completions = 0, failures = 0;
        for (long attempt = 1; attempt <= attempts && status == 0; ++attempt) {
            const int before = Level();
            const unsigned kind = random() % 3;
            bool completed = false;
            if (kind == 0) {
                // Played: a few throws anywhere on the bar (short, onto the base, into the
                // water), then the failure a lost fight raises.
                // A throw that lands on the last base walks on to the fight: no more throws.
                // On a short level the throws can reach the final fight and win it: that
                // attempt is a completion, and its end screen is already up.
                for (int t = 0; t < 3; ++t) {
                    run.Throw(float(random() % 61) / 60.0f);
                    if (run.Until("OnPlayerPositionResetted", 15) != engine::StepResult::Done) break;
                }
                completed = std::any_of(run.trace().begin(), run.trace().end(),
                                        [](const engine::TraceEvent& e) { return e.event == "OnLevelCompleted"; });
                if (!completed) flow.FailLevel();
            } else if (kind == 1) {
                flow.FailLevel();
            } else {
                flow.CompleteLevel();
                completed = true;
            }
            run.Wait(2.5);  // the end screen, the bars' animation
            // The last level of an environment ends on the panel of the world it unlocks.
            const char* button = !completed ? "RetryButton"
                                 : run.Click("NextButton") == engine::StepResult::Done ? nullptr
                                                                                        : "EnvNextButton";
            if (button && run.Click(button) != engine::StepResult::Done) fail(attempt, run.failure());
            settle();
            completed ? ++completions : ++failures;
            if (Level() != (completed ? before + 1 : before))
                fail(attempt, "the saved level did not follow (" + std::to_string(before) + " before)");
            const Counts now{Handlers(), run.world().objectCount(), run.world().componentCount()};
            auto [it, inserted] = firstSeen.emplace(Level(), now);
            if (!inserted && !(it->second == now))
                fail(attempt, "after the reload " + std::to_string(now.handlers) + " handlers, " +
                                  std::to_string(now.objects) + " objects, " + std::to_string(now.components) +
                                  " components; the first load of this level had " +
                                  std::to_string(it->second.handlers) + ", " + std::to_string(it->second.objects) +
                                  ", " + std::to_string(it->second.components));
            if (attempt % report == 0 || attempt == attempts)
                std::printf("%10ld %8d %8zu %10zu %10.2f %10.1f %10.1f\n", attempt, Level(), now.handlers, now.objects,
                            HeapMiB(), ResidentMiB(), PeakMiB());
        }
        std::printf("soak: %ld completions, %ld failures%s\n", completions, failures, status ? "; FAILED" : "");
    }
    std::filesystem::remove_all(data);
    return status;
}
