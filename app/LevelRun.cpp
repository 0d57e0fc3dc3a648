/*
 * Prepares a headless run of the level scene from parsed options. StartLevelRun gets the steps,
 * from a file or from the option, and checks them and the content directory before it creates a
 * runner and loads the scene. Each failure prints its reason to stderr and gives no run, which
 * leaves the exit code to the caller.
 */
#include "app/LevelRun.h"

#include "app/Registration.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Files.h"
#include "game/core/SaveLoadManager.h"
#include "game/core/ThrowBarReading.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace app {

namespace {

// 1u << 20 is 1,048,576 bytes (1 MiB), the limit handed to Files::Read for a script.
constexpr std::size_t kMaxScriptBytes = 1u << 20;

// A message that names what the user gave (a path): control bytes escaped, kept to a line.
void PrintProblem(const std::string& line) { PrintLine(stderr, engine::EchoText(line, 1000)); }

}  // namespace

// Fills in what does not depend on the other options; seed, step and tracing are left for the
// caller to set.
engine::RunnerSettings LevelRunnerSettings(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir) {
    engine::RunnerSettings settings;
    settings.contentDir = contentDir;
    settings.dataDir = dataDir;
    settings.scene = "level";
    settings.registerTypes = RegisterAllTypes;
    // The lambda captures nothing, so the settings can safely outlive this call.
    settings.throwBar = [](const engine::TraceEvent& e) { return game::ThrowBarReading(e.event, e.args); };
    return settings;
}

std::optional<LevelRun> StartLevelRun(const Options& options,
                                      const std::function<void(engine::HeadlessRunner&)>& beforeLoad) {
    const std::string prefix = "flexfling " + options.command + ": ";
    // source goes to the parser along with the text: "--do", or the script's path once the file
    // has been read.
    std::string steps = options.steps, source = "--do", error;
    if (!options.scriptFile.empty()) {
        std::optional<std::string> text = engine::Files::Read(options.scriptFile, kMaxScriptBytes, &error);
        if (!text) {
            PrintProblem(prefix + "--script: " + error);
            return std::nullopt;
        }
        steps = std::move(*text);
        source = options.scriptFile;
    }
    LevelRun run;
    if (!engine::StepScript::Parse(steps, run.steps, error, source)) {
        PrintLine(stderr, prefix + error);
        return std::nullopt;
    }
    std::error_code ec;
    // With an error_code this call does not throw; a missing path or a plain file simply gives
    // false.
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        PrintProblem(prefix + "content directory '" + options.contentDir + "' not found");
        return std::nullopt;
    }

    engine::RunnerSettings settings = LevelRunnerSettings(options.contentDir, options.dataDir);
    settings.seed = options.seed;
    settings.dt = options.dt;
    // The trace is streamed (--trace), never kept: a long run must not grow with its events.
    settings.keepTrace = false;
    if (options.trace) settings.onTraceLine = [](const std::string& line) { PrintLine(stdout, line); };
    // Set through the class and not the runner, and before Load, so that the scene finds it when
    // it loads.
    game::SaveLoadManager::SetSavedLevelOverride(options.savedLevel);
    run.runner = std::make_unique<engine::HeadlessRunner>(std::move(settings));
    // However many steps a script holds, the run ends (sim --max-time may end it sooner).
    run.runner->SetTimeLimit(kMaxRunSeconds);
    // The caller's chance to set up the runner: it exists and has its time limit, but no scene is
    // loaded yet. An empty function is skipped.
    if (beforeLoad) beforeLoad(*run.runner);
    if (!run.runner->Load()) {
        const std::size_t n = run.runner->errors().size();
        PrintLine(stderr, prefix + "the level scene did not load (" + std::to_string(n) + " problem" + (n == 1 ? "" : "s") +
                              ", listed above)");
        return std::nullopt;
    }
    return run;
}

// Writes by length and not through a format, so percent signs and zero bytes in the line come out
// unchanged.
void PrintLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

}  // namespace app
