// Turns the platform's foreground / background notifications into pause reports.
//
// Model: the window layer calls SetPaused(true) when the application goes to the background
// (a phone's home button, a minimised desktop window) and SetPaused(false) when it comes
// back. Platforms often announce one transition several times (will / did enter background);
// only changes reach World::NotifyApplicationPause, so components see paused and resumed
// strictly alternating, starting with paused. The game saves its record on a paused report.
//
// Not here: reading SDL events (the app does that), quitting.
#pragma once

namespace engine {

class World;

class PauseReporter {
public:
    explicit PauseReporter(World& world) : world_(world) {}
    // Returns whether a report was sent.
    bool SetPaused(bool paused);
    bool paused() const { return paused_; }

private:
    World& world_;
    bool paused_ = false;
};

}  // namespace engine
