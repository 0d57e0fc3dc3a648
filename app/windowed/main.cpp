// flexfling-windowed: every command, play and shot in process with a window or a GL context
// (WindowCommands.h); the data directory without --data is SDL's (SdlPlatform.h).
#include "app/common/ProgramMain.h"
#include "app/windowed/SdlPlatform.h"
#include "app/windowed/WindowCommands.h"

int main(int argc, char** argv) {
    return app::ProgramMain(argc, argv, {.runWindowed = app::RunWindowCommand, .defaultDataDirectory = app::SdlPrefPath});
}
