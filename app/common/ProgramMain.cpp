// flexfling: play, sim, validate, shot. Parses the command line (Cli.h), fills in the
// machine-dependent defaults and runs the command; play and shot go through
// WindowCommands.h (in process in flexfling-windowed, handed to it by the headless program).
#include "app/Cli.h"
#include "app/Commands.h"
#include "app/WindowCommands.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Random.h"

#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::Parse(args);
    if (parsed.kind == app::ParseResult::Kind::Help) {
        std::fputs(parsed.text.c_str(), stdout);
        return 0;
    }
    if (parsed.kind == app::ParseResult::Kind::Error) {
        const std::string& command = parsed.options.command;
        if (command.empty()) {
            std::fprintf(stderr, "flexfling: %s\n", parsed.text.c_str());
        } else {
            std::fprintf(stderr, "flexfling %s: %s\n", command.c_str(), parsed.text.c_str());
            std::fprintf(stderr, "Run 'flexfling %s --help' for its options.\n", command.c_str());
        }
        return 2;
    }

    app::Options& options = parsed.options;
    if (options.contentDir.empty()) options.contentDir = std::string(FF_SOURCE_DIR) + "/content";
    const bool windowed = options.command == "play" || options.command == "shot";
    if (options.command != "validate" && options.command != "solve") {
        if (options.dataDir.empty()) options.dataDir = app::DefaultDataDirectory();
        if (options.dataDir.empty()) options.dataDir = engine::DataDirectory::Fallback().string();
        engine::DataDirectory::Set(options.dataDir);
    }
    // A played game differs every time; sim and shot keep their seed so runs repeat.
    if (options.command == "play") {
        std::random_device device;
        engine::Random::Seed((uint64_t(device()) << 32) | device());
    }

    try {
        if (windowed) return app::RunWindowCommand(options, argv);
        if (options.command == "sim") return app::RunSim(options);
        if (options.command == "validate") return app::RunValidate(options);
        if (options.command == "solve") return app::RunSolve(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flexfling %s: internal error: %s\n", options.command.c_str(), e.what());
        return 3;
    }
    return 2;
}
