// CubeMultiplier: one multiplier cube of the final minigame — a coloured block of the walk
// with its value ("x1.1") written on both sides. The minigame sets it up when it lays the
// walk out and marks it reached when the player passes it: the block turns white, both
// labels pulse (up to 1.2 times their scale and back, 0.2 s in all) and the confetti plays.
// The value is only shown; nothing else reads it.
//
// The block's colour is a per-renderer property override ("_BaseColor"), so every cube
// shares one material and the cubes draw together.
//
// Authored fields: cube (the block's renderer), multiplierTextLeft, multiplierTextRight,
// confettiFuntain (an inactive object with the confetti effect).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>

namespace game {

class CubeMultiplier : public engine::Component {
public:
    float multiplierValue = 0.0f;
    engine::Handle<engine::MeshRenderer> cube;            // authored
    engine::Handle<engine::TextLabel> multiplierTextLeft;   // authored
    engine::Handle<engine::TextLabel> multiplierTextRight;  // authored; always the left one's text
    engine::ObjectHandle confettiFuntain;                   // authored

    static constexpr const char* kColorProperty = "_BaseColor";
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseHalfSeconds = 0.1f;  // up, then as long back down

    // The value, the labels ("x" + the value) and the block's colour.
    void SetupMultiplier(float value, const engine::Color& multiplierColor);
    // White block, pulsing labels, confetti.
    void MultiplierReached();

    // "x" followed by the value with at most seven significant digits and no trailing zeros:
    // 1 → "x1", 1.1 → "x1.1", 2.4 → "x2.4". Always a point as the decimal separator.
    static std::string MultiplierText(float value);

    static void Describe(engine::TypeBuilder<CubeMultiplier>& t) {
        t.Field("cube", &CubeMultiplier::cube)
            .Field("multiplierTextLeft", &CubeMultiplier::multiplierTextLeft)
            .Field("multiplierTextRight", &CubeMultiplier::multiplierTextRight)
            .Field("confettiFuntain", &CubeMultiplier::confettiFuntain);
    }
};

}  // namespace game
