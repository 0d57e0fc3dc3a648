// flexfling solve: proves levels winnable by playing them headless (LevelSolver.h) and checks
// the base windows of the winning line against the design's limit.
//
// Output: one summary line per level (segments, windows of the line, the player's levels,
// the minigame, the time), or with --json one JSON object per level and line, each with the
// design's limit as "minimumBaseWindow" (scripts/difficulty-chart draws it from there). The
// limit and the level count are the design's as the content library loads it (the design the
// session file names), so they are read, and checked, the way the game reads them. Exit code 0
// when every level asked for is won and every stop on a base relies on a window of at least
// design.json's `minimumBaseWindow`; 1 otherwise, each failure named by level and segment.
#include "app/common/Commands.h"
#include "app/common/LevelSolver.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace app {

namespace {

// The web build links this too (solve refuses to run there), and its C library has no
// affinity call.
int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The float as design.json wrote it: the shortest decimal that reads back as the same float
// (0.06, not the double 0.0599999986...).
double AsWritten(float value) {
    for (int digits = 1; digits < 9; ++digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        if (std::strtof(text, nullptr) == value) return std::strtod(text, nullptr);
    }
    return double(value);
}

std::string Summary(const LevelReport& r) {
    std::string levels = "1";
    std::string windows;
    for (const Decision& d : r.decisions) {
        levels += "→" + std::to_string(d.levelAfter);
        char w[32];
        std::snprintf(w, sizeof w, "%s%d:%s%.3f", windows.empty() ? "" : " ", d.segment, d.outcome == "base" ? "" : (d.outcome + " ").c_str(),
                      d.chosenWindow);
        windows += w;
    }
    char head[160];
    std::snprintf(head, sizeof head, "level %2d: %s  %d segments, %zu throws, %.2f s\n", r.level + 1,
                  r.winnable() ? "won " : "LOST", r.segments, r.decisions.size(), r.seconds);
    std::string text = head;
    text += "  windows " + windows + "\n  player levels " + levels + "\n";
    char minigame[160];
    std::snprintf(minigame, sizeof minigame, "  minigame: %s, cubes %d of %d, boss %s\n",
                  r.reachedMinigame ? "reached" : "not reached", r.cubesReached, r.cubes, r.bossBeaten ? "beaten" : "not beaten");
    text += minigame;
    if (!r.problem.empty()) text += "  problem: " + r.problem + "\n";
    return text;
}

}  // namespace

int RunSolve(const Options& options) {
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling solve: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }
    int levelCount = 0;
    float limit = 0.0f;
    std::string error;
    if (!ReadSolveDesign(options.contentDir, levelCount, limit, error)) {
        std::fprintf(stderr, "flexfling solve: %s\n", error.c_str());
        return 2;
    }
    std::vector<int> levels;
    if (options.solveAll) {
        for (int i = 0; i < levelCount; ++i) levels.push_back(i);
    } else {
        const int n = options.savedLevel.value_or(1);
        if (n < 1 || n > levelCount) {
            std::fprintf(stderr, "flexfling solve: --level %d is not a level of the design (1 to %d)\n", n, levelCount);
            return 2;
        }
        levels.push_back(n - 1);
    }

    engine::Log::SetThreshold(engine::LogLevel::Warn);  // each level's start-up chatter
    SolveSettings settings;
    settings.contentDir = options.contentDir;
    settings.minimumWindow = limit;
    // More tries than cores: the holder plays a frame between two forks, and a spare try keeps
    // a core busy meanwhile (on two cores four at once solve the world faster than two).
    // The cores this process may run on, not the machine's: a pinned run (taskset) would
    // otherwise start a try for every core it cannot use.
    settings.jobs = options.jobs > 0 ? options.jobs : std::clamp(UsableCores(), 4, 8);

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> failures;
    bool badContent = false;
    for (int level : levels) {
        const LevelReport r = SolveLevel(settings, level);
        const std::string where = "level " + std::to_string(level + 1);
        badContent = badContent || r.badContent;
        if (r.badContent) failures.push_back(where + ": cannot be built: " + r.problem);
        else if (!r.winnable()) failures.push_back(where + ": cannot be won: " + r.problem);
        for (const Decision& d : r.decisions)
            if ((d.outcome == "base" || d.outcome == "minigame") && d.chosenWindow + 1e-6 < limit) {
                char text[200];
                std::snprintf(text, sizeof text, "%s segment %d: the %s window is %.3f of the bar, below the limit %.3f", where.c_str(),
                              d.segment, d.outcome.c_str(), d.chosenWindow, limit);
                failures.push_back(text);
            }
        if (level == 0 && !r.decisions.empty()) {
            // A first-time player's first throw lands anywhere from half to four fifths.
            const Decision& first = r.decisions.front();
            bool covered = false, missed = false;
            for (std::size_t k = 0; k < first.tries.size() && k < first.bars.size(); ++k) {
                if (first.bars[k] < 0.5f - 1e-4f || first.bars[k] > 0.8f + 1e-4f) continue;
                covered = true;
                missed = missed || first.tries[k] != 'B';
            }
            if (!covered || missed) failures.push_back(where + " segment 0: a first throw from 0.5 to 0.8 does not always stop on the base");
        }
        nlohmann::json json = r.ToJson();
        std::string text = Summary(r);
        if (options.players > 0) {
            PlayerModelSettings model;
            model.players = options.players;
            model.seed = options.seed;
            const LevelPrediction prediction = PredictLevel(settings, model, level, &r);
            if (!prediction.problem.empty()) failures.push_back(where + ": no prediction: " + prediction.problem);
            json["prediction"] = prediction.ToJson();
            char line[320];
            std::snprintf(line, sizeof line,
                          "  typical player (%d attempts, %d states, %.1f s): passes %.0f %%, %.2f attempts to win; "
                          "most fail at throw %d (segment %d, %d); cubes %.1f of %d, level at the boss %.0f\n",
                          prediction.players, prediction.states, prediction.seconds, 100.0 * prediction.passRate,
                          prediction.meanAttempts, prediction.hardestThrow, prediction.hardestSegment, prediction.failuresThere,
                          prediction.meanCubes, prediction.cubes, prediction.meanBossLevel);
            text += line;
        }
        if (options.json) {
            json["minimumBaseWindow"] = AsWritten(limit);
            std::printf("%s\n", json.dump().c_str());
        } else {
            std::fputs(text.c_str(), stdout);
        }
        std::fflush(stdout);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const std::string& f : failures) std::fprintf(stderr, "flexfling solve: %s\n", f.c_str());
    std::fprintf(stderr, "flexfling solve: %zu level%s in %.2f s (%d tries at once): %s\n", levels.size(), levels.size() == 1 ? "" : "s",
                 seconds, settings.jobs, failures.empty() ? "all won" : (std::to_string(failures.size()) + " problem(s)").c_str());
    // Content that cannot be built is bad input (as for sim and validate), not a level lost.
    if (badContent) return 2;
    return failures.empty() ? 0 : 1;
}

}  // namespace app
