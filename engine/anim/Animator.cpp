/*
 * Stores an animator's parameters by name and its weights by layer, and announces triggers to
 * listeners. Writes create or overwrite an entry, while reads fall back to 0 or false without
 * creating one. A trigger is mere presence in a set: SetTrigger inserts the name and then raises
 * the signal, and ConsumeTrigger or ResetTrigger erases it.
 */
#include "engine/anim/Animator.h"

namespace engine {

void Animator::Describe(TypeBuilder<Animator>& t) { t.Field("layerWeights", &Animator::layerWeights_); }

void Animator::SetFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it != floats_.end()) it->second = value;
    else floats_.emplace(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
    auto it = bools_.find(name);
    if (it != bools_.end()) it->second = value;
    else bools_.emplace(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(std::string_view name) {
    if (!triggers_.contains(name)) triggers_.emplace(name);
    // Raised after the insert, so a handler can already see or consume the trigger, and raised
    // again even when it was still set.
    if (!triggerSet.empty()) triggerSet.Raise(name);
}

void AnimatorTriggerSignal::Raise(std::string_view name) const {
    if (entries_->empty()) return;
    const std::vector<Entry> snapshot = *entries_;  // handlers may subscribe or leave
    for (const Entry& e : snapshot)
        if (e.owner) e.call(name);
}

void Animator::ResetTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const { return triggers_.contains(name); }

bool Animator::ConsumeTrigger(std::string_view name) {
    auto it = triggers_.find(name);
    if (it == triggers_.end()) return false;
    triggers_.erase(it);
    return true;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // Must precede the cast, which would turn -1 into a huge index.
    if (layer < 0) return;
    auto i = static_cast<std::size_t>(layer);
    // Skipped layers get 0: setting layer 3 to 0.5 on the initial {1} gives {1, 0, 0, 0.5}.
    if (i >= layerWeights_.size()) layerWeights_.resize(i + 1, 0.0f);
    layerWeights_[i] = math::Clamp01(weight);
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= layerWeights_.size()) return 0.0f;
    return layerWeights_[static_cast<std::size_t>(layer)];
}

}  // namespace engine
