// play and shot in process: the windowed program links SDL, the GL backend and the sound
// device.
#include "app/WindowCommands.h"

#include "app/SdlPlatform.h"

namespace app {

int RunWindowCommand(const Options& options, char** /*argv*/) {
    return options.command == "play" ? RunPlay(options) : RunShot(options);
}

std::string DefaultDataDirectory() { return SdlPrefPath(); }

}  // namespace app
