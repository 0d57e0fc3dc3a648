/*
 * Shows a cube's value and colour and plays its reached effect; the handles are checked
 * separately, so an unset one skips just its own part.
 */
#include "game/level/CubeMultiplier.h"

#include "engine/anim/TweenSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <cstdio>

namespace game {

std::string CubeMultiplier::MultiplierText(float value) {
    char buffer[32];
    // Seven digits hide float noise: 1.1f widens to about 1.10000002 and still prints as x1.1.
    std::snprintf(buffer, sizeof buffer, "x%.7g", static_cast<double>(value));
    return buffer;
}

void CubeMultiplier::SetupMultiplier(float value, const engine::Color& multiplierColor) {
    multiplierValue = value;
    const std::string text = MultiplierText(value);
    if (engine::TextLabel* left = multiplierTextLeft.Get()) left->SetText(text);
    if (engine::TextLabel* right = multiplierTextRight.Get()) right->SetText(text);
    if (engine::MeshRenderer* block = cube.Get()) block->SetPropertyColor(kColorProperty, multiplierColor);
}

void CubeMultiplier::MultiplierReached() {
    // Overwrites the colour set by SetupMultiplier, which can restore it later but does not switch
    // the confetti off again.
    if (engine::MeshRenderer* block = cube.Get()) block->SetPropertyColor(kColorProperty, engine::Color(1, 1, 1, 1));
    auto& tweens = world().Service<engine::TweenSystem>();
    for (engine::TextLabel* label : {multiplierTextLeft.Get(), multiplierTextRight.Get()}) {
        if (!label) continue;
        // The second loop brings the label back to its starting scale.
        tweens.Scale(label->object(), engine::Vec3(kPulseScale), kPulseHalfSeconds).SetLoops(2, engine::LoopMode::Yoyo);
    }
    if (engine::Object* confetti = confettiFuntain.Get()) confetti->SetActive(true);
}

}  // namespace game
