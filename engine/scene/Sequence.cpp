#include "engine/scene/Sequence.h"

#include <algorithm>

namespace engine {

SequenceScheduler::~SequenceScheduler() {
    for (auto& e : entries_) e.co.destroy();
    for (auto& e : incoming_) e.co.destroy();
}

SequenceHandle SequenceScheduler::Adopt(Sequence sequence, uint64_t owner, const Time& now) {
    if (sequence.done()) return SequenceHandle();
    Sequence::CoHandle co = sequence.Release();
    std::weak_ptr<detail::SequenceState> state = co.promise().state;
    AdoptHandle(co, owner, now);
    return SequenceHandle(state);
}

void SequenceScheduler::AdoptHandle(Sequence::CoHandle co, uint64_t owner, const Time& now) {
    Entry e;
    e.co = co;
    e.state = co.promise().state;
    e.owner = owner;
    Arm(e, now);
    if (resuming_) incoming_.push_back(std::move(e));
    else entries_.push_back(std::move(e));
}

void SequenceScheduler::Arm(Entry& e, const Time& now) {
    auto& p = e.co.promise();
    e.sinceFrame = now.frameCount;
    if (p.wait.kind != detail::WaitKind::Child) e.state->awaiting.reset();
    switch (p.wait.kind) {
        case detail::WaitKind::Scaled: e.until = now.time + p.wait.seconds; break;
        case detail::WaitKind::Real: e.until = now.unscaledTime + p.wait.seconds; break;
        default: e.until = 0.0; break;
    }
    // A sequence awaiting a child hands the child over; the child belongs to the same owner
    // and is scheduled before the parent is resumed again.
    if (p.pendingChild) {
        Sequence::CoHandle child = p.pendingChild;
        p.pendingChild = {};
        AdoptHandle(child, e.owner, now);
    }
}

bool SequenceScheduler::Ready(Entry& e, const Time& now) const {
    if (now.frameCount <= e.sinceFrame) return false;
    auto& w = e.co.promise().wait;
    switch (w.kind) {
        case detail::WaitKind::Scaled: return now.time + kTimeSlack >= e.until;
        case detail::WaitKind::Real: return now.unscaledTime + kTimeSlack >= e.until;
        case detail::WaitKind::Until: return !w.predicate || w.predicate();
        case detail::WaitKind::Child: return !w.child || w.child->done || w.child->stopped;
        default: return true;
    }
}

void SequenceScheduler::Resume(const Time& now) {
    resuming_ = true;
    bool finished = false, awaiting = false;
    auto walk = [&](bool childWaitsOnly) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.state->stopped || e.co.done()) continue;
            const bool child = e.co.promise().wait.kind == detail::WaitKind::Child;
            awaiting |= child;
            if ((childWaitsOnly && !child) || !Ready(e, now)) continue;
            e.co.resume();
            // entries_ is not touched by adoption while resuming_, so `e` is still valid.
            if (e.co.done()) finished = true;
            else if (!e.state->stopped) Arm(e, now);
        }
    };
    walk(false);
    // A sequence awaiting one that finished further down the list goes on in this frame too
    // (whatever the order they were adopted in); one resumed already this frame is not Ready.
    while (finished && awaiting) {
        finished = awaiting = false;
        walk(true);
    }
    resuming_ = false;
    // Drop finished and stopped sequences, then append those started during this walk.
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (e.state->stopped || e.co.done()) {
            e.co.destroy();
            return true;
        }
        return false;
    });
    entries_.erase(keep, entries_.end());
    for (auto& e : incoming_) entries_.push_back(std::move(e));
    incoming_.clear();
}

void SequenceScheduler::StopOwnedBy(uint64_t owner) {
    for (auto& e : entries_) if (e.owner == owner) e.state->stopped = true;
    for (auto& e : incoming_) if (e.owner == owner) e.state->stopped = true;
}

std::size_t SequenceScheduler::RunningCount() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += (!e.state->stopped && !e.co.done());
    for (auto& e : incoming_) n += (!e.state->stopped && !e.co.done());
    return n;
}

}  // namespace engine
