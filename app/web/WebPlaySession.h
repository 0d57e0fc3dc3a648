// `flexfling play` in a browser: the same window, world, fixed-step loop and sound as the
// desktop's play command, driven by the browser's animation frames.
//
// Model: Start() builds the session on the heap (the main loop owns it: the browser calls
// Frame() once per animation frame and main() never returns, so nothing of it may live on
// main's stack). Each Frame() drains SDL's events (mouse and touch presses and releases go to
// the loop with the time they happened, as on the desktop), sizes the canvas to its box at
// the device's pixel ratio (capped, kMaxPixelRatio), runs the 1/60 s steps due and draws.
// Sound opens at once; the browser keeps it silent until the first touch or click (SDL resumes
// the audio context then), and music asked for before that plays from then on.
// SetHidden() is the page's visibility: hidden pauses the game (the application pause the game
// already handles: it saves and reports) and flushes the data directory to IndexedDB at once,
// since a hidden page may never run another frame; shown resumes it and restarts the step
// clock (the browser ran no frames meanwhile, and that time is not played).
//
// With options.trace (the page's ?trace) every game event is printed to the console as a
// `flexfling sim --trace` line, frames counted from the session's start, and every press and
// release as "flexfling pointer: down|up X Y of WxH" (canvas pixels, origin bottom-left).
//
// Not here: the page (shell.html, web-pre.js), replays (WebReplay.h), saving (WebStorage.h).
#pragma once

#include "app/common/Options.h"

#include <memory>
#include <string>

namespace app::web {

constexpr double kMaxPixelRatio = 2.0;  // beyond this a phone's fill rate suffers, not the look

class WebPlaySession {
public:
    static std::unique_ptr<WebPlaySession> Start(const Options& options, std::string* error);
    ~WebPlaySession();

    void Frame();
    void SetHidden(bool hidden);

private:
    WebPlaySession();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Sizes the page's canvas to its box times the device's pixel ratio (at most `maxRatio`).
// Returns the drawable size.
void FitCanvas(double maxRatio, int& width, int& height);

}  // namespace app::web
