// Animator parameters: the named values through which game code steers a character's pose.
//
// Model: a component holding float, bool and trigger parameters by name and a weight per
// layer index. Game code writes them (SetFloat("Speed Percentage", 1), SetTrigger("jump"));
// the pose driver that comes with rendering reads them each frame, consuming triggers as it
// acts on them. A trigger stays set until it is consumed (ConsumeTrigger) or reset
// (ResetTrigger), however many frames that takes. Parameters need no declaration: the first
// write creates one, and reading one never written gives 0 / false. Layer 0 weighs 1 and
// every other layer 0 until set or authored. Whether the pose follows at all is the
// component's enabled flag (Component::SetEnabled): a disabled animator keeps its parameters
// but the driver leaves the bones alone (to physics, for a ragdoll).
// Authored field: "layerWeights" (list of floats, index = layer).
//
// Animation cues: every SetTrigger call is announced by name to the listeners of
// `triggerSet` (sound and effects follow a character's actions this way, without the code
// that sets the trigger knowing them). A component subscribes with
//     Listen(animator->triggerSet, &SoundDirector::HandleTrigger);   // void (std::string_view)
// and the subscription ends with the listener or the animator, whichever goes first.
//
// Not here: the posing itself, clips, state machines, timed animation events.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Connection.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The listeners of one animator's triggers. Raise calls those present when it began, in
// subscription order, skipping a listener destroyed meanwhile.
class AnimatorTriggerSignal {
public:
    template <class C> Connection Connect(C* listener, void (C::*method)(std::string_view)) {
        const uint64_t id = next_++;
        entries_->push_back({id, Handle<Component>(listener), [listener, method](std::string_view n) { (listener->*method)(n); }});
        std::weak_ptr<std::vector<Entry>> list = entries_;
        return Connection([list, id] {
            if (auto l = list.lock()) std::erase_if(*l, [id](const Entry& e) { return e.id == id; });
        });
    }
    void Raise(std::string_view name) const;
    bool empty() const { return entries_->empty(); }

private:
    struct Entry {
        uint64_t id;
        Handle<Component> owner;
        std::function<void(std::string_view)> call;
    };
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    uint64_t next_ = 1;
};

class Animator : public Component {
public:
    AnimatorTriggerSignal triggerSet;  // see the header comment; not authored, not copied

    static void Describe(TypeBuilder<Animator>& t);

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // True if the trigger was set; clears it either way. For the pose driver.
    bool ConsumeTrigger(std::string_view name);

    // Weights are clamped to 0..1. Negative indices are ignored (read as 0).
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    // Every parameter ever written, for drivers and debugging.
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, bool, std::less<>>& bools() const { return bools_; }
    const std::set<std::string, std::less<>>& triggers() const { return triggers_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, bool, std::less<>> bools_;
    std::set<std::string, std::less<>> triggers_;
    std::vector<float> layerWeights_{1.0f};
};

}  // namespace engine
