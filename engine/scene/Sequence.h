// Timed sequences: C++20 coroutines that run across frames on the main thread.
//
// Model: a function returning `Sequence` may `co_await` Wait(scaled seconds),
// WaitReal(real seconds), NextFrame(), WaitUntil(predicate) or another Sequence (it then
// waits until that one has finished; stopping the awaiting sequence stops the awaited one
// too). A sequence runs synchronously from its start up to its first wait. Waits resume in the scheduler's resume phase of a later frame, never in the
// frame they began: Wait(s) begun at game time t resumes in the first later frame whose game
// time is at least t + s; WaitUntil tests its predicate once per frame; awaiting a sequence
// goes on in the frame that sequence finishes.
// Components start sequences through Component::StartSequence, which ties each one to its
// owner: destroying the owner stops its sequences. A stopped sequence is never resumed; its
// frame (and the locals in it) is destroyed by the scheduler at a safe point.
//
// Not here: return values, exceptions (an exception escaping a sequence terminates), threads.
#pragma once

#include "engine/platform/Portable.h"
#include "engine/scene/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

namespace detail {
// Shared between a running sequence, its handles and sequences awaiting it.
struct SequenceState {
    bool done = false;
    bool stopped = false;
    // The sequence this one is awaiting, if any: stopping this one stops that one too.
    std::shared_ptr<SequenceState> awaiting;
};

enum class WaitKind { None, Scaled, Real, Frame, Until, Child };

struct WaitSpec {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> predicate;
    std::shared_ptr<SequenceState> child;
};
}  // namespace detail

class Sequence {
public:
    struct promise_type {
        detail::WaitSpec wait;
        std::shared_ptr<detail::SequenceState> state = std::make_shared<detail::SequenceState>();
        co::coroutine_handle<promise_type> pendingChild;  // handed to the scheduler on suspend

        Sequence get_return_object() { return Sequence(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_never initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using CoHandle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) { Destroy(); h_ = o.h_; o.h_ = {}; }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Destroy(); }

    bool done() const { return !h_ || h_.done(); }
    CoHandle Release() { CoHandle h = h_; h_ = {}; return h; }

    // Awaiting a sequence waits until it has finished.
    struct ChildAwaiter {
        Sequence* child;
        bool await_ready() const { return child->done(); }
        void await_suspend(CoHandle parent) {
            auto& p = parent.promise();
            p.wait = {};
            p.wait.kind = detail::WaitKind::Child;
            p.wait.child = child->h_.promise().state;
            p.state->awaiting = p.wait.child;
            p.pendingChild = child->Release();
        }
        void await_resume() const {}
    };
    ChildAwaiter operator co_await() & { return {this}; }
    ChildAwaiter operator co_await() && { return {this}; }

private:
    explicit Sequence(CoHandle h) : h_(h) {}
    void Destroy() { if (h_) { h_.destroy(); h_ = {}; } }
    CoHandle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitSpec spec;
    bool await_ready() const { return false; }
    void await_suspend(Sequence::CoHandle h) { h.promise().wait = std::move(spec); }
    void await_resume() const {}
};
}  // namespace detail

// Waits `seconds` of game (scaled) time. Wait(0) waits for the next frame.
inline detail::WaitAwaiter Wait(float seconds) { return {{detail::WaitKind::Scaled, seconds, {}, {}}}; }
// Waits `seconds` of real time, unaffected by the time scale.
inline detail::WaitAwaiter WaitReal(float seconds) { return {{detail::WaitKind::Real, seconds, {}, {}}}; }
inline detail::WaitAwaiter NextFrame() { return {{detail::WaitKind::Frame, 0.0, {}, {}}}; }
// Resumes in the first later frame in which `predicate` returns true (tested once a frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{detail::WaitKind::Until, 0.0, std::move(predicate), {}}};
}

// Names a started sequence; reads as not running once it has finished or was stopped.
class SequenceHandle {
public:
    SequenceHandle() = default;
    bool running() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    explicit operator bool() const { return running(); }
    // Stops the sequence, and the sequence it is awaiting (no-op when it is not running).
    // Safe from inside the sequence itself.
    void Stop() {
        for (auto s = state_.lock(); s; s = s->awaiting) s->stopped = true;
        state_.reset();
    }

private:
    friend class SequenceScheduler;
    explicit SequenceHandle(std::weak_ptr<detail::SequenceState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::SequenceState> state_;
};

class SequenceScheduler {
public:
    SequenceScheduler() = default;
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;
    ~SequenceScheduler();

    // Takes a sequence that has already run up to its first wait (or finished).
    // `owner` is an opaque key (a component's slot) used by StopOwnedBy.
    SequenceHandle Adopt(Sequence sequence, uint64_t owner, const Time& now);
    void StopOwnedBy(uint64_t owner);
    // Resumes every sequence whose wait is over, in the order they were started.
    void Resume(const Time& now);
    // Sequences neither finished nor stopped.
    std::size_t RunningCount() const;

private:
    struct Entry {
        Sequence::CoHandle co;
        std::shared_ptr<detail::SequenceState> state;
        uint64_t owner = 0;
        uint64_t sinceFrame = 0;
        double until = 0.0;  // absolute target time for Scaled / Real waits
    };
    void Arm(Entry& e, const Time& now);
    bool Ready(Entry& e, const Time& now) const;
    void AdoptHandle(Sequence::CoHandle co, uint64_t owner, const Time& now);
    std::vector<Entry> entries_;
    std::vector<Entry> incoming_;  // adopted while Resume is walking entries_
    bool resuming_ = false;
};

}  // namespace engine
