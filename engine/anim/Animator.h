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
// Not here: the posing itself, clips, state machines, animation events.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Component {
public:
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
