// flexfling sim: the level scene, headless, at a fixed delta, driven by steps.
#include "app/common/Commands.h"
#include "app/common/LevelRun.h"

#include <cstdio>

namespace app {

int RunSim(const Options& options) {
    std::optional<LevelRun> run = StartLevelRun(options);
    if (!run) return 2;
    engine::HeadlessRunner& runner = *run->runner;
    if (options.maxTime) runner.SetTimeLimit(*options.maxTime);
    const bool finished = runner.RunSteps(run->steps);
    if (options.maxTime) runner.RunUntilTime(*options.maxTime);
    for (const std::string& note : runner.notes()) PrintLine(stderr, "flexfling sim: " + note);
    if (options.state) PrintLine(stdout, runner.StateLine());
    std::fflush(stdout);
    // A level the run reached that could not be built is bad content, not a step that failed.
    if (runner.contentBroken()) return 2;
    return finished ? 0 : 1;
}

}  // namespace app
