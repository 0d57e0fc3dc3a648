// The commands that open a window or a GL context, run in process by `flexfling-windowed`
// (which links SDL, the GL backend and the sound device). The command table (Commands.h)
// marks them windowed; the headless program hands them here (app/headless/WindowHandOff.h).
#pragma once

#include "app/common/Options.h"

namespace app {

int RunPlay(const Options& options);
int RunShot(const Options& options);

// Runs play or shot (`options.command`); `argv` is unused (the command is run in process).
int RunWindowCommand(const Options& options, char** argv);

}  // namespace app
