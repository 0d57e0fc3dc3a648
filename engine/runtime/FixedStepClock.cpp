#include "engine/runtime/FixedStepClock.h"

#include <cmath>

namespace engine {

FixedStepClock::FixedStepClock(double step, int maxSteps)
    : step_(step > 0.0 && std::isfinite(step) ? step : 1.0 / 60.0), maxSteps_(maxSteps < 1 ? 1 : maxSteps) {}

void FixedStepClock::Start(double now) {
    origin_ = now;
    count_ = 0;
    alpha_ = 0.0;
}

int FixedStepClock::Advance(double now) {
    // Steps whose end is at or before `now`, counted against the whole-step grid.
    const double behind = (now - origin_) / step_ - double(count_);
    if (!(behind >= 1.0)) {
        alpha_ = behind > 0.0 ? behind : 0.0;
        return 0;
    }
    const double due = std::floor(behind);
    if (due <= double(maxSteps_)) {
        alpha_ = behind - due;
        return int(due);
    }
    // A stall: run maxSteps now and move the grid so the last of them ends at `now`.
    const double lastEnd = origin_ + double(count_ + maxSteps_) * step_;
    dropped_ += now - lastEnd;
    origin_ = now - double(maxSteps_) * step_;
    count_ = 0;
    alpha_ = 0.0;
    return maxSteps_;
}

void FixedStepClock::Resync(double now) {
    const double last = origin_ + double(count_) * step_;
    if (now > last) dropped_ += now - last;
    Start(now);
}

}  // namespace engine
