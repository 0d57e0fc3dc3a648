// flexfling, the headless program: sim, validate and solve in process, without SDL, GL or a
// sound device; play and shot handed to flexfling-windowed (WindowHandOff.h).
#include "app/common/ProgramMain.h"
#include "app/headless/WindowHandOff.h"

int main(int argc, char** argv) {
    return app::ProgramMain(argc, argv, {.runWindowed = app::HandOffWindowCommand, .defaultDataDirectory = nullptr});
}
