// `index.html?replay=FILE` in a browser: a recorded session (or any step script) played in
// the page at the fixed step, drawn as it goes, its trace printed to the console.
//
// Model: the page fetches FILE (a plain name served beside it) into the memory file system
// before main() runs; Start() then sets the run up exactly as `flexfling sim --script FILE
// --trace` does (app/LevelRun: the header's seed, dt, saved level and content checksum, a
// scratch data directory, never the player's), so each trace line, one console message each,
// is the line sim prints. Frame() plays the steps due on the page's clock, one 1/60 s step of
// the script at a time (at most kMaxStepsPerFrame a frame): a step at a frame (press, release,
// screen, run-to: what a recording holds) waits for its frame; any other step (hold, throw,
// until...) runs whole in the frame it starts. The game is drawn at the screen size the run
// lays out for (the recording's, or 540x960), scaled into the canvas's box, so drawing never
// changes what the game computes. When the steps are done it prints the --state line and
// "flexfling replay: finished at frame N" (or the failure) and keeps showing the last frame.
//
// Not here: recording (the desktop's play --record), comparing traces (tests/web).
#pragma once

#include "app/common/Options.h"

#include <memory>
#include <string>

namespace app::web {

constexpr int kMaxStepsPerFrame = 6;

class WebReplay {
public:
    // Null once the problem is printed.
    static std::unique_ptr<WebReplay> Start(const Options& options, std::string* error);
    ~WebReplay();

    void Frame();
    bool finished() const;

private:
    WebReplay();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app::web
