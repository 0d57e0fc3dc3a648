/*
 * Gets a level run ready to play. StartLevelRun takes the steps from the command line or a script
 * file, parses them, lets ApplyHeader merge the script's header into the set-up, and hands the
 * result to a headless runner that loads the scene. The runner is built only after the steps, the
 * content directory and the header have passed. A failure is printed to stderr and comes back as
 * an empty optional, so the caller has only to choose an exit code.
 */
#include "app/common/LevelRun.h"

#include "app/common/LevelSteps.h"
#include "app/common/Registration.h"
#include "engine/content/ContentChecksum.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Files.h"
#include "game/core/ThrowBarReading.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace app {

namespace {

// The size limit, 1048576 bytes, handed to Files::Read for a --script file.
constexpr std::size_t kMaxScriptBytes = 1u << 20;

// A message that names what the user gave (a path): control bytes escaped, kept to a line.
void PrintProblem(const std::string& line) { PrintLine(stderr, engine::EchoText(line, 1000)); }

}  // namespace

// The set-up comes in holding the command line's values, and the header's values replace them.
// Only an option given explicitly with a different value is a conflict. On false the set-up may be
// partly changed and should be dropped.
bool ApplyHeader(const Options& options, const engine::ScriptHeader& header, const std::string& source, RunSetup& setup,
                 std::string& error) {
    const std::string script = engine::EchoText(source);
    // Fills in the error and returns false, so that a caller can report and leave in one
    // statement.
    auto disagree = [&](const std::string& step, const std::string& option) {
        error = script + " says '" + step + "' but the command line says '" + option + "'; give one of them";
        return false;
    };
    if (header.seed) {
        // With "seed 7" in the script, no --seed or --seed 7 runs with 7, while --seed 8 is
        // refused.
        if (options.seedGiven && options.seed != *header.seed)
            return disagree("seed " + std::to_string(*header.seed), "--seed " + std::to_string(options.seed));
        setup.seed = *header.seed;
    }
    if (header.dt) {
        // The header's double is narrowed to float before comparing, because the option was
        // narrowed too. Otherwise 0.1 on both sides would differ, as 0.1 against about
        // 0.1000000015.
        if (options.dtGiven && double(options.dt) != double(float(*header.dt))) {
            char a[40], b[40];
            // 17 significant digits tell any two doubles apart and 9 any two floats, so the
            // message shows a difference that rounded values could hide.
            std::snprintf(a, sizeof a, "dt %.17g", *header.dt);
            std::snprintf(b, sizeof b, "--dt %.9g", double(options.dt));
            return disagree(a, b);
        }
        setup.dt = float(*header.dt);
    }
    if (const SavedRecordHeader record = SavedRecordOf(header); record.level) {
        if (options.savedLevel && *options.savedLevel != *record.level)
            return disagree("saved-level " + std::to_string(*record.level), "--saved-level " + std::to_string(*options.savedLevel));
        setup.savedLevel = *record.level;
    }
    // Money and environments are copied without a comparison, since Options is not consulted for
    // them here.
    if (const SavedRecordHeader record = SavedRecordOf(header); record.money || record.environments) {
        setup.savedMoney = record.money;
        setup.savedEnvironments = record.environments;
    }
    if (header.content) {
        std::string why;
        // The checksum is computed only for a script that names one, so other runs do not pay for
        // reading the content.
        const std::optional<std::string> here = engine::ContentChecksum(options.contentDir, &why);
        if (!here) {
            error = "the content checksum cannot be computed: " + why;
            return false;
        }
        if (*here != *header.content) {
            error = script + " was recorded with content " + *header.content + ", but '" + options.contentDir +
                    "' has content " + *here + ": a replay on other content would not be the session recorded";
            return false;
        }
    }
    return true;
}

// The session options are taken by value because they are completed here and then moved into the
// prepare callback.
engine::RunnerSettings LevelRunnerSettings(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir,
                                           game::SessionOptions session) {
    engine::RunnerSettings settings;
    settings.contentDir = contentDir;
    settings.dataDir = dataDir;
    settings.scene = "level";
    settings.registerTypes = RegisterAllTypes;
    settings.steps = LevelSteps();
    settings.throwBar = [](const engine::TraceEvent& e) { return game::ThrowBarReading(e.event, e.args); };
    // A data directory already set by the caller is kept.
    if (session.dataDirectory.empty()) session.dataDirectory = dataDir;
    // The callback owns its session options: it is stored in the settings and outlives this
    // function, so a reference to the parameter would dangle.
    settings.prepare = [session = std::move(session)](engine::World& world, engine::ContentLibrary& content,
                                                      std::string& error) {
        return world.Service<game::Session>().Open(content, session, error);
    };
    return settings;
}

std::optional<LevelRun> StartLevelRun(const Options& options,
                                      const std::function<void(engine::HeadlessRunner&)>& beforeLoad) {
    const std::string prefix = "flexfling " + options.command + ": ";
    // The source names where the steps came from in later messages: "--do", or the script's path
    // once it has been read.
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
    if (!LevelSteps().Parse(steps, run.steps, error, source)) {
        PrintLine(stderr, prefix + error);
        return std::nullopt;
    }
    // With an error code the query does not throw; a path that cannot be examined counts as not
    // found.
    std::error_code ec;
    if (!std::filesystem::is_directory(options.contentDir, ec)) {
        PrintProblem(prefix + "content directory '" + options.contentDir + "' not found");
        return std::nullopt;
    }
    // The values are given by position, so their order must follow the fields of RunSetup. The
    // last two start empty and can be set only by the header.
    RunSetup setup{options.seed, options.dt, options.savedLevel, std::nullopt, std::nullopt};
    // Has to come before the session and runner settings are filled in, because the header may
    // change the seed, the time step and the saved record.
    if (!ApplyHeader(options, engine::StepScript::HeaderOf(run.steps), source, setup, error)) {
        PrintProblem(prefix + error);
        return std::nullopt;
    }

    game::SessionOptions session;
    session.savedLevel = setup.savedLevel;
    session.savedMoney = setup.savedMoney;
    session.savedEnvironments = setup.savedEnvironments;
    engine::RunnerSettings settings = LevelRunnerSettings(options.contentDir, options.dataDir, std::move(session));
    settings.seed = setup.seed;
    settings.dt = setup.dt;
    // The trace is streamed (--trace), never kept: a long run must not grow with its events.
    settings.keepTrace = false;
    if (options.trace) settings.onTraceLine = [](const std::string& line) { PrintLine(stdout, line); };
    run.runner = std::make_unique<engine::HeadlessRunner>(std::move(settings));
    // However many steps a script holds, the run ends (sim --max-time may end it sooner).
    run.runner->SetTimeLimit(kMaxRunSeconds);
    // The hook sees a runner that is built but not loaded, and since it runs after SetTimeLimit it
    // can still set another limit. An empty std::function is skipped, as calling it would throw.
    if (beforeLoad) beforeLoad(*run.runner);
    if (!run.runner->Load()) {
        const std::size_t n = run.runner->errors().size();
        PrintLine(stderr, prefix + "the level scene did not load (" + std::to_string(n) + " problem" + (n == 1 ? "" : "s") +
                              ", listed above)");
        return std::nullopt;
    }
    // The scene is loaded but the steps have not been played; they go to the caller in run.steps,
    // along with ownership of the runner.
    return run;
}

// Writes by length and without a format string, so a '%' or a zero byte in the line comes out as
// it is. The newline is added here, and the stream is not flushed.
void PrintLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
}

}  // namespace app
