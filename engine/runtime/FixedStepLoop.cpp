/*
 * Each display frame asks the clock how many steps are due. For each one it delivers the queued
 * pointer changes up to that step's end, runs the world, then marks the step done. Later changes
 * stay queued for a following display frame.
 */
#include "engine/runtime/FixedStepLoop.h"

#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

namespace engine {

FixedStepLoop::FixedStepLoop(World& world, ScriptedPointer& pointer, FixedStepSettings settings)
    : world_(world), pointer_(pointer), clock_(settings.step, settings.maxSteps) {}

void FixedStepLoop::Start(double now) {
    // With the origin 1.5 steps back, step 1 ends half a step before `now` and step 2 half a step
    // after it, so one step is due.
    clock_.Start(now - 1.5 * clock_.step());
    lastFrame_ = now;
}

void FixedStepLoop::PointerChanged(double time, const PointerState& state) {
    // Keeps queue times from decreasing, so the delivery loop can stop at the first change past
    // the step's end.
    if (!queue_.empty() && time < queue_.back().time) time = queue_.back().time;
    queue_.push_back({time, state});
}

int FixedStepLoop::DisplayFrame(double now) {
    const int steps = clock_.Advance(now);
    Input& input = world_.Service<Input>();
    const float dt = static_cast<float>(clock_.step());
    for (int i = 0; i < steps; ++i) {
        const double end = clock_.stepEnd();
        // RunFrame raises frameCount, so the coming frame's number is the current count plus one.
        const uint64_t frame = world_.time().frameCount + 1;
        while (!queue_.empty() && queue_.front().time <= end) {
            DeliverPointerChange(input, pointer_, queue_.front().state);
            if (observer_) observer_->OnPointer(frame, queue_.front().state);
            queue_.pop_front();
        }
        if (observer_) observer_->OnStep(frame);
        RunFrame(world_, dt);
        clock_.StepDone();
    }
    if (observer_) observer_->OnDisplayFrame(now - lastFrame_, steps);
    lastFrame_ = now;
    return steps;
}

void FixedStepLoop::Resync(double now) {
    clock_.Resync(now);
    lastFrame_ = now;
}

}  // namespace engine
