/*
 * Turns a command line into an exit code: parse, complete the options, dispatch. Help and parse
 * errors return before any default is filled in, and the data directory is set before a command
 * that takes it starts.
 */
#include "app/common/ProgramMain.h"

#include "app/common/Cli.h"
#include "app/common/Commands.h"
#include "engine/platform/DataDirectory.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace app {

int ProgramMain(int argc, char** argv, const Program& program) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = Parse(args);
    if (parsed.kind == ParseResult::Kind::Help) {
        std::fputs(parsed.text.c_str(), stdout);
        return 0;
    }
    if (parsed.kind == ParseResult::Kind::Error) {
        const std::string& command = parsed.options.command;
        if (command.empty()) {
            std::fprintf(stderr, "flexfling: %s\n", parsed.text.c_str());
        } else {
            std::fprintf(stderr, "flexfling %s: %s\n", command.c_str(), parsed.text.c_str());
            std::fprintf(stderr, "Run 'flexfling %s --help' for its options.\n", command.c_str());
        }
        return 2;
    }

    Options& options = parsed.options;
    // The lookup is dereferenced directly: this relies on a successful Parse() leaving a command
    // that FindCommand() knows.
    const Command& command = *FindCommand(options.command);
    if (options.contentDir.empty()) options.contentDir = std::string(FF_SOURCE_DIR) + "/content";
    if (Takes(command, "--data")) {
        // A given --data wins, then the program's default; the next test also catches a default
        // that came back empty.
        if (options.dataDir.empty() && program.defaultDataDirectory) options.dataDir = program.defaultDataDirectory();
        if (options.dataDir.empty()) options.dataDir = engine::DataDirectory::Fallback().string();
        engine::DataDirectory::Set(options.dataDir);
    }
    // Exceptions derived from std::exception become exit code 3; the setup above runs outside this
    // block.
    try {
        if (command.windowed) return program.runWindowed(options, argv);
        return command.run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flexfling %s: internal error: %s\n", options.command.c_str(), e.what());
        return 3;
    }
}

}  // namespace app
