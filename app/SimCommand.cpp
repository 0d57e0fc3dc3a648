// flexfling sim: the level scene, headless, at a fixed delta, driven by steps.
#include "app/Commands.h"
#include "app/Registration.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "game/core/SaveLoadManager.h"
#include "game/core/ThrowBarReading.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace app {

namespace {
// Writes the line by its length, so its text is never taken as a printf format.
void PrintLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}
}  // namespace

// Returns 2 when the steps, the content directory or the scene fail before the run, 1 when
// RunSteps reports that the steps did not finish, and 0 otherwise.
int RunSim(const Options& options) {
    // Every step is checked before anything loads.
    std::vector<engine::Step> steps;
    std::string error;
    if (!engine::StepScript::Parse(options.steps, steps, error, options.stepsSource)) {
        std::fprintf(stderr, "flexfling sim: %s\n", error.c_str());
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        std::fprintf(stderr, "flexfling sim: content directory '%s' not found\n", options.contentDir.c_str());
        return 2;
    }

    engine::RunnerSettings settings;
    settings.contentDir = options.contentDir;
    settings.dataDir = options.dataDir;
    settings.scene = "level";
    settings.seed = options.seed;
    settings.dt = options.dt;
    settings.registerTypes = RegisterAllTypes;
    settings.throwBar = [](const engine::TraceEvent& e) { return game::ThrowBarReading(e.event, e.args); };
    // Must come before Load, so that the level given by --saved-level is in place when the scene
    // loads.
    game::SaveLoadManager::SetSavedLevelOverride(options.savedLevel);
    if (options.trace) settings.onTraceLine = [](const std::string& line) { PrintLine(stdout, line); };

    engine::HeadlessRunner runner(std::move(settings));
    if (!runner.Load()) {
        std::fprintf(stderr, "flexfling sim: the level scene did not load (%zu problem%s, listed above)\n",
                     runner.errors().size(), runner.errors().size() == 1 ? "" : "s");
        return 2;
    }
    // The limit has to be set before the steps run, so that it can cut them short. With --max-time
    // 10, steps lasting 15 s stop at 10 s; after steps lasting 4 s, RunUntilTime below carries on
    // to 10 s.
    if (options.maxTime) runner.SetTimeLimit(*options.maxTime);
    const bool finished = runner.RunSteps(steps);
    if (options.maxTime) runner.RunUntilTime(*options.maxTime);
    // Notes go to stderr, which keeps them out of the trace and state lines on stdout.
    for (const std::string& note : runner.notes()) PrintLine(stderr, "flexfling sim: " + note);
    // Taken after all running is done, so it describes the game at its end.
    if (options.state) PrintLine(stdout, runner.StateLine());
    std::fflush(stdout);
    return finished ? 0 : 1;
}

}  // namespace app
