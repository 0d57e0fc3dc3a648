// The trigger contacts of one physics world as a set of collider pairs, and what changed
// from one contact pass to the next.
//
// Model: a collider is a nonzero 32-bit id; a pair is one 64-bit key that is the same
// whichever way round the pair is met. The current set is the result of the last finished
// pass. A pass adds the pairs found in contact (any order, repeats allowed); Finish() makes
// them the current set and lists the pairs that ended (in the old set only) and began (in
// the new set only), each in key order. Removing a collider drops its pairs at once, without
// listing them as ended: a collider that leaves physics ends its contacts silently.
// Contains() reads the current set, also while a pass is being collected.
//
// Not here: finding the pairs (PhysicsWorldContacts.cpp) or telling anyone about changes.
// No Bullet, so it is tested on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class TriggerContactSet {
public:
    using Key = uint64_t;
    static Key KeyOf(uint32_t a, uint32_t b) {
        if (a > b) std::swap(a, b);
        return (Key(a) << 32) | b;
    }
    static uint32_t Low(Key k) { return uint32_t(k >> 32); }   // the smaller id
    static uint32_t High(Key k) { return uint32_t(k); }        // the larger id

    bool Contains(Key k) const;
    bool Contains(uint32_t a, uint32_t b) const { return Contains(KeyOf(a, b)); }
    std::size_t size() const { return current_.size(); }

    // Starts a pass: forgets the pairs added since the last Finish().
    void BeginPass() { next_.clear(); }
    void Add(uint32_t a, uint32_t b) { next_.push_back(KeyOf(a, b)); }
    // Ends the pass: the pairs added become the current set; ended() and begun() list the
    // difference until the next Finish().
    void Finish();
    const std::vector<Key>& ended() const { return ended_; }
    const std::vector<Key>& begun() const { return begun_; }

    // Drops every current pair that has `id` on either side, without listing it as ended.
    void RemoveCollider(uint32_t id);

private:
    std::vector<Key> current_, next_;  // current_ sorted, without repeats
    std::vector<Key> ended_, begun_;
};

}  // namespace engine
