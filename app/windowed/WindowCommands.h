// The commands that open a window or a GL context (play, shot), as the program that runs
// them sees them. Two implementations, one per program: `flexfling-windowed` runs them in
// process (WindowCommands.cpp, with SDL and GL linked); `flexfling`, the headless program,
// hands them to `flexfling-windowed` beside it (WindowHandOff.cpp), so that sim and validate
// never load SDL, GL or the sound libraries.
#pragma once

#include "app/Commands.h"

#include <string>

namespace app {

// Runs play or shot (`options.command`); `argv` is the program's whole command line.
int RunWindowCommand(const Options& options, char** argv);

// The per-user data directory when --data is not given: SDL's in the windowed program, the
// same place found without SDL in the headless one ("~/.local/share/flexfling" on Linux).
std::string DefaultDataDirectory();

}  // namespace app
