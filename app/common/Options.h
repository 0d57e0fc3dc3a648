// What a flexfling command line says: the command and the values of its options, as the
// parser (Cli.h) leaves them and main() completes them (the machine's defaults).
#pragma once

#include <optional>
#include <string>

namespace app {

struct Options {
    std::string command;         // play, sim, validate, shot, solve
    std::string contentDir;      // --content (default: the content/ folder of the source tree)
    std::string dataDir;         // --data (default: the platform's per-user data directory)
    std::optional<int> savedLevel;  // --saved-level N
    unsigned long long seed = 1; // --seed N
    float dt = 1.0f / 60.0f;     // --dt S
    bool seedGiven = false, dtGiven = false;  // given on the command line (a script's header must agree)
    std::string steps;           // --do "STEPS"
    std::string scriptFile;      // --script FILE: the steps, read by the command (LevelRun.h)
    std::string recordFile;      // --record FILE (play): the session written as a step script
    std::optional<float> maxTime;  // --max-time S
    bool trace = false;          // --trace
    bool state = false;          // --state
    std::string out;             // --out FILE.png (shot)
    int width = 540, height = 960;  // --window WxH (play) or --size WxH (shot)
    bool noOverlays = false;     // --no-overlays (shot)
    bool previewMovers = false;  // --preview-movers (shot)
    bool solveAll = false;       // --all (solve; --level N is savedLevel)
    bool json = false;           // --json (solve)
    int jobs = 0;                // --jobs N (solve; 0: chosen from the machine)
    int players = 0;             // --players N (solve: simulated attempts per level; 0: none)
};

}  // namespace app
