// The accumulator of a fixed-step game loop: real time in, whole steps out.
//
// Model: the clock keeps a time line in seconds of real time (any origin: the caller's
// performance counter). Start(now) sets its origin; each display frame, Advance(now) returns
// how many steps of `step` seconds have become due since the last one ran, and each step k
// counted from the origin covers the real-time interval (origin + (k-1)·step, origin + k·step]
// (stepEnd() of the next step to run is its right end). What is left over carries to the next
// display frame (alpha() is that part of a step, for a renderer that interpolates).
// A display frame runs at most `maxSteps`: when more are due (a stall: a breakpoint, a dragged
// window, a slow frame), the excess is dropped, the origin moves so the next step ends one
// step after the last one that runs, and dropped() counts the lost time. A stall therefore
// slows the game down instead of turning into a burst of catch-up steps. Resync(now) drops
// everything due (after a minimised stretch, during which no step runs).
// Step ends are computed from the origin and a whole step count, never summed, so two loops
// fed the same times agree to the bit whatever their display rate.
//
// Not here: running the steps and delivering input to them (FixedStepLoop.h).
#pragma once

#include <cstdint>

namespace engine {

class FixedStepClock {
public:
    // `step` > 0 seconds; `maxSteps` >= 1 steps per display frame.
    FixedStepClock(double step, int maxSteps);

    void Start(double now);
    // The number of steps due at `now`, at most maxSteps. Call StepDone() after each one runs.
    int Advance(double now);
    // The real time at the end of the next step to run.
    double stepEnd() const { return origin_ + double(count_ + 1) * step_; }
    void StepDone() { ++count_; }
    void Resync(double now);

    double step() const { return step_; }
    int maxSteps() const { return maxSteps_; }
    // The part of a step carried over after the last Advance, 0 <= alpha < 1.
    double alpha() const { return alpha_; }
    // Real time dropped by stalls and Resync, in seconds.
    double dropped() const { return dropped_; }

private:
    double step_;
    int maxSteps_;
    double origin_ = 0.0;
    int64_t count_ = 0;  // steps run since the origin last moved
    double alpha_ = 0.0;
    double dropped_ = 0.0;
};

}  // namespace engine
