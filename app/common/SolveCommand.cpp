// flexfling solve: proves levels winnable by playing them headless (LevelSolver.h) and checks
// the base windows of the winning line against the design's limit.
//
// Output: one summary line per level (segments, windows of the line, the player's levels,
// the minigame, the time), or with --json one JSON object per level and line. Exit code 0
// when every level asked for is won and every stop on a base relies on a window of at least
// design.json's `minimumBaseWindow`; 1 otherwise, each failure named by level and segment.
#include "app/common/Commands.h"
#include "app/common/LevelSolver.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace app {

namespace {

constexpr std::size_t kMaxDesignBytes = 1u << 20;

// The number of level templates and the window limit, from design.json's GameDesignAsset.
bool ReadDesign(const std::filesystem::path& contentDir, int& levels, double& limit, std::string& error) {
    const std::string file = (contentDir / "design.json").string();
    auto text = engine::Files::Read(file, kMaxDesignBytes, &error);
    if (!text) return false;
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        error = file + ": not valid JSON";
        return false;
    }
    for (const nlohmann::json& c : doc.value("components", nlohmann::json::array())) {
        if (c.value("type", "") != "GameDesignAsset") continue;
        levels = int(c.value("levels", nlohmann::json::array()).size());
        limit = c.value("minimumBaseWindow", 0.06);
        return true;
    }
    error = file + ": no GameDesignAsset component";
    return false;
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
    double limit = 0.06;
    std::string error;
    if (!ReadDesign(options.contentDir, levelCount, limit, error)) {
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
    settings.minimumWindow = float(limit);
    // More tries than cores: the holder plays a frame between two forks, and a spare try keeps
    // a core busy meanwhile (on two cores four at once solve the world faster than two).
    settings.jobs = options.jobs > 0 ? options.jobs : int(std::clamp(std::thread::hardware_concurrency(), 4u, 8u));

    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> failures;
    for (int level : levels) {
        const LevelReport r = SolveLevel(settings, level);
        const std::string where = "level " + std::to_string(level + 1);
        if (!r.winnable()) failures.push_back(where + ": cannot be won: " + r.problem);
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
        if (options.json) {
            std::printf("%s\n", r.ToJson().dump().c_str());
        } else {
            std::fputs(Summary(r).c_str(), stdout);
        }
        std::fflush(stdout);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const std::string& f : failures) std::fprintf(stderr, "flexfling solve: %s\n", f.c_str());
    std::fprintf(stderr, "flexfling solve: %zu level%s in %.2f s (%d tries at once): %s\n", levels.size(), levels.size() == 1 ? "" : "s",
                 seconds, settings.jobs, failures.empty() ? "all won" : (std::to_string(failures.size()) + " problem(s)").c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace app
