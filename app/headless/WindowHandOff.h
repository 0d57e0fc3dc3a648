// play and shot from the headless program: it replaces itself with `flexfling-windowed`, the
// program beside it that links SDL and GL, passing the same command line (exec keeps the
// process, its standard streams and its exit status). The command line was parsed first, so
// a bad argument is reported without loading anything. The data directory without --data is
// then the engine's fallback, the place SDL would name ("~/.local/share/flexfling" on Linux).
#pragma once

#include "app/common/Options.h"

namespace app {

// Returns only when the windowed program cannot be run (exit code 2, the reason printed).
int HandOffWindowCommand(const Options& options, char** argv);

}  // namespace app
