// A handle to one running tween, and the settings chained on it right after creation.
//
// Model: TweenSystem (TweenSystem.h) starts a tween and returns its handle; the handle reads
// as running until the tween completes, is stopped, or is dropped because its target object
// was destroyed. Handles are cheap to copy and safe to keep after the tween (or the whole
// tween system) is gone: they then read as not running and every call on them is a no-op.
//
//     tweens.Jump(player, target, 0.1f, 1, 0.5f).SetEase(Ease::InSine).SetDelay(0.1f);
//
// The setters are meant for the moment of creation; called later they apply from the next
// advance on (a delay set on a tween that has already started has no effect).
//
// Not here: starting tweens and the timing model (TweenSystem.h), easing shapes (Ease.h).
#pragma once

#include "engine/anim/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
struct TweenPool;
struct TweenRecord;
}  // namespace detail

// What a tween does when a loop ends and another follows.
enum class LoopMode {
    Restart,  // jump back to the start values and play forward again
    Yoyo,     // play backward to the start values, then forward, and so on
};

class TweenHandle {
public:
    TweenHandle() = default;

    // True from creation (including its start delay) until it completes, is stopped or is
    // dropped with its target.
    bool running() const { return Find() != nullptr; }
    explicit operator bool() const { return running(); }

    // Stops the tween where it is, without its completion callback. No-op when not running.
    void Stop();

    TweenHandle& SetEase(Ease ease);
    // Seconds (of the tween's own clock, scaled or real) before it starts and captures its
    // start values. Negative values count as 0.
    TweenHandle& SetDelay(float seconds);
    // Number of passes: 1 plays once (the default); n plays n passes, so Yoyo with 2 goes to
    // the target and back; -1 loops forever (the completion callback never runs). 0 counts
    // as 1.
    TweenHandle& SetLoops(int count, LoopMode mode = LoopMode::Restart);
    // Real time ignores the global time scale; scaled time (the default) freezes at scale 0.
    TweenHandle& SetRealTime(bool realTime = true);
    // Runs once, right after the tween has set its final values. It may start tweens, stop
    // tweens and destroy objects. Not called for stopped or dropped tweens.
    TweenHandle& OnComplete(std::function<void()> callback);

private:
    friend class TweenSystem;
    TweenHandle(std::weak_ptr<detail::TweenPool> pool, uint32_t index, uint32_t generation)
        : pool_(std::move(pool)), index_(index), generation_(generation) {}
    detail::TweenRecord* Find() const;

    std::weak_ptr<detail::TweenPool> pool_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
