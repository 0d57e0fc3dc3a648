// The contact diff: a sorted merge of two pair lists.
//
// A pass's pairs are sorted and stripped of repeats; walking it and the last pass's list (also
// sorted) side by side, a key found only in the old list is an ended contact, one found only
// in the new list a begun one, and a key in both goes on. That is O(n log n) in the pairs of a
// pass, allocation-free once the lists have grown, and independent of the order the
// broadphase met the pairs in, so the reports come in the same order on every run. The new
// list then becomes the current one (a swap, keeping both buffers).
#include "engine/physics/TriggerContactSet.h"

#include <algorithm>
#include <iterator>

namespace engine {

bool TriggerContactSet::Contains(Key k) const { return std::binary_search(current_.begin(), current_.end(), k); }

void TriggerContactSet::Finish() {
    std::sort(next_.begin(), next_.end());
    next_.erase(std::unique(next_.begin(), next_.end()), next_.end());
    ended_.clear();
    begun_.clear();
    std::set_difference(current_.begin(), current_.end(), next_.begin(), next_.end(), std::back_inserter(ended_));
    std::set_difference(next_.begin(), next_.end(), current_.begin(), current_.end(), std::back_inserter(begun_));
    current_.swap(next_);
}

void TriggerContactSet::RemoveCollider(uint32_t id) {
    current_.erase(std::remove_if(current_.begin(), current_.end(), [id](Key k) { return Low(k) == id || High(k) == id; }),
                   current_.end());
}

}  // namespace engine
