/*
 * Forwards each handle call to the tween's record in the shared pool. Every call looks the record
 * up again by index and generation, so a handle to a finished, stopped or dropped tween finds
 * nothing and changes nothing.
 */
#include "engine/anim/TweenHandle.h"

#include "engine/anim/TweenPool.h"

#include <algorithm>

namespace engine {

detail::TweenRecord* TweenHandle::Find() const {
    auto pool = pool_.lock();
    // The system owns the pool, so the record outlives this temporary reference.
    return pool ? pool->Find(index_, generation_) : nullptr;
}

void TweenHandle::Stop() {
    if (detail::TweenRecord* r = Find()) {
        r->stopped = true;
        ++r->generation;  // handles read as not running from now on
    }
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto* r = Find()) r->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Replaces the remaining delay rather than adding to it.
    if (auto* r = Find(); r && !r->started) r->delayLeft = std::max(seconds, 0.0f);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int count, LoopMode mode) {
    if (auto* r = Find()) {
        // Step compares the total elapsed time with this count, so lowering it below the passes
        // already played ends the tween at its next advance.
        r->loops = count < 0 ? -1 : std::max(count, 1);
        r->loopMode = mode;
    }
    return *this;
}

TweenHandle& TweenHandle::SetRealTime(bool realTime) {
    if (auto* r = Find()) r->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (auto* r = Find()) r->onComplete = std::move(callback);
    return *this;
}

}  // namespace engine
