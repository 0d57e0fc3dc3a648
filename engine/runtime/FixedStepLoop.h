// The fixed-step game loop of a windowed session, without the window: `flexfling play` feeds
// it the platform's pointer changes and display frames; tests feed it synthetic ones.
//
// Model: the world steps at exactly `step` seconds (RunFrame with a fixed delta, as the
// headless runner does), as many steps per display frame as a FixedStepClock says are due.
// Pointer changes arrive with their real time (the platform's event timestamp, on the loop's
// time line) and wait in a queue; before each step runs, every queued change up to that
// step's end is delivered to the world's Input through a ScriptedPointer
// (DeliverPointerChange), in order and each polled at once. So a change reaches the step whose
// interval holds its time, however many steps a display frame runs and however many changes
// fall inside one display frame: the same timeline of input gives the same steps and the same
// game at any display rate. Only a stall (more than maxSteps due at once) or Resync moves the
// step grid; changes from the dropped time reach the first step after it.
// An observer sees each delivered change with the frame it reaches, each step before it runs
// (after its input) and each display frame's length and step count: the recorder writes a
// replay script from these (StepRecorder.h).
//
// Not here: reading the platform's events, rendering (the play command), interpolation (the
// game renders the state of the last step).
#pragma once

#include "engine/input/Input.h"
#include "engine/runtime/FixedStepClock.h"

#include <cstdint>
#include <deque>

namespace engine {

class World;

class StepObserver {
public:
    virtual ~StepObserver() = default;
    // `state` is delivered before frame `frame` (1-based, the world's frame count once it ran).
    virtual void OnPointer(uint64_t frame, const PointerState& state) = 0;
    // Frame `frame` is about to run; its input has been delivered.
    virtual void OnStep(uint64_t frame) = 0;
    // A display frame `seconds` after the previous one ran `steps` steps.
    virtual void OnDisplayFrame(double seconds, int steps) = 0;
};

struct FixedStepSettings {
    double step = 1.0 / 60.0;  // seconds of real time per step, the headless runner's default dt
    int maxSteps = 6;          // steps per display frame at most (0.1 s at 60 steps a second)
};

class FixedStepLoop {
public:
    // `pointer` must be the source of the world's Input; both must outlive the loop.
    FixedStepLoop(World& world, ScriptedPointer& pointer, FixedStepSettings settings = {});

    // Starts the step grid half a step before the first step is due: a display frame at
    // about `now` runs the first step (nothing is drawn before a frame has run), and display
    // frames at the step rate land mid-step, so up to half a step of timing jitter never
    // makes a display frame run no step or two.
    void Start(double now);
    // A change of the pointer at real time `time`. Changes are taken in the order given; one
    // earlier than the change before it is taken as at that one's time.
    void PointerChanged(double time, const PointerState& state);
    // One display frame at real time `now`: runs the steps due. Returns how many ran.
    int DisplayFrame(double now);
    // Drops the time due without running it (the window was minimised); the display frame
    // after it starts afresh at `now`.
    void Resync(double now);

    void SetObserver(StepObserver* observer) { observer_ = observer; }
    const FixedStepClock& clock() const { return clock_; }
    std::size_t pendingChanges() const { return queue_.size(); }

private:
    struct Change {
        double time;
        PointerState state;
    };

    World& world_;
    ScriptedPointer& pointer_;
    FixedStepClock clock_;
    std::deque<Change> queue_;
    StepObserver* observer_ = nullptr;
    double lastFrame_ = 0.0;
};

}  // namespace engine
