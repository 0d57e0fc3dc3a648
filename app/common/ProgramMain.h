// main() of the flexfling programs: parses the command line (Cli.h), prints help or the
// problem (exit code 2), fills in the machine's defaults (the content folder of the source
// tree; the per-user data directory for a command that takes --data) and runs the command
// from the table (Commands.h); an exception that escapes a command is an internal error
// (exit code 3).
// The programs differ in what they link, so each says how it runs the windowed commands
// (play, shot): `flexfling-windowed` in process, `flexfling` by handing them to it
// (app/windowed/, app/headless/). A program with a main loop of its own need not use this.
#pragma once

#include "app/common/Options.h"

#include <string>

namespace app {

struct Program {
    // Runs a windowed command (`options.command`); `argv` is the program's whole command line.
    int (*runWindowed)(const Options& options, char** argv) = nullptr;
    // The per-user data directory when --data is not given ("~/.local/share/flexfling" on
    // Linux); empty: the engine's fallback (DataDirectory::Fallback).
    std::string (*defaultDataDirectory)() = nullptr;
};

int ProgramMain(int argc, char** argv, const Program& program);

}  // namespace app
