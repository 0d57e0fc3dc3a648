/*
 * Passes a component's requests on to its object and world, with its slot key marking the
 * sequences it owns.
 */
#include "engine/scene/Component.h"

#include "engine/scene/World.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->world().EnableChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    World& w = world();
    // A destroyed component gets an empty handle, and the sequence is never adopted.
    if (destroyed_) return {};
    // The slot key given here is what StopAllSequences later passes to stop them.
    return w.sequences().Adopt(std::move(sequence), slotKey(), w.time());
}

void Component::StopAllSequences() { world().sequences().StopOwnedBy(slotKey()); }

}  // namespace engine
