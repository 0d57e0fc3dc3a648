// The level scene in a headless runner, set up one way for `flexfling sim` and `flexfling shot`
// and for the tests and benchmarks that play it as they do.
//
// LevelRunnerSettings() names scenes/level.json, registers every component type
// (Registration.h), parses the level steps (LevelSteps.h), lets `throw` steps read the game's
// bar and opens the world's game session (game::Session) before the scene loads, with the
// given options and the data directory; seed, dt and the trace keep the runner's defaults.
// StartLevelRun() is what both commands do before their first step: the steps (--do, or the
// --script file, read here with a size cap) are parsed and checked before anything loads, the
// content directory is checked, the runner is built with the run's saved-level override in
// its session options (`beforeLoad` then sees it: shot sets its picture size) and the scene is
// loaded. A script's header steps (seed, dt, the saved record's, content) are applied over
// the options first (ApplyHeader). Each problem is printed as "flexfling <command>: ..." on stderr.
// A run started so stops at kMaxRunSeconds of game time, however many steps its script holds.
#pragma once

#include "app/common/Commands.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "game/core/GameEnums.h"
#include "game/session/Session.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

inline constexpr double kMaxRunSeconds = engine::StepScript::kMaxSeconds;  // an hour of game time

// The session is opened with `session`, its data directory set to `dataDir` when that is given.
engine::RunnerSettings LevelRunnerSettings(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir,
                                           game::SessionOptions session = {});

// What a run is set up with before its scene loads: the command line's values, then a
// script's header steps (StepScript.h), which must agree with any the command line gave.
struct RunSetup {
    unsigned long long seed = 1;
    float dt = 1.0f / 60.0f;
    std::optional<int> savedLevel;
    std::optional<int32_t> savedMoney;                                // only a header says these
    std::optional<std::vector<game::Environment>> savedEnvironments;
};
// Applies `header` (from the script named `source`) over `setup`. False, with `error`, when
// it disagrees with an option given, or names a content checksum that `options.contentDir`
// does not have (both checksums are named).
bool ApplyHeader(const Options& options, const engine::ScriptHeader& header, const std::string& source, RunSetup& setup,
                 std::string& error);

struct LevelRun {
    std::vector<engine::Step> steps;
    std::unique_ptr<engine::HeadlessRunner> runner;
};

// The loaded run, or nullopt once the problem is printed (the command then exits with 2).
std::optional<LevelRun> StartLevelRun(const Options& options,
                                      const std::function<void(engine::HeadlessRunner&)>& beforeLoad = {});

// Writes `line` and a newline to `to` as they are (no formatting), as the commands print
// trace, state and problem lines.
void PrintLine(std::FILE* to, const std::string& line);

}  // namespace app
