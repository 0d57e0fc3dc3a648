// CircularMultiplierZone: one ring of a ring target (CircularMultiplierController), with its
// bonus and its "+N" label. The ring's hurt box sits on the ring's object or below it and
// answers to the controller on the target's root.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace game {

class CircularMultiplierZone : public engine::Component {
public:
    int32_t value = 0;                            // the ring's bonus, set by Setup
    engine::Handle<engine::TextLabel> valueText;  // authored: the ring's label

    // Stores the bonus and writes the label: "+" and the value in decimal ("+-3" for a
    // negative value, which the player never applies).
    void Setup(int32_t newValue);
    int32_t GetMultiplierValue() const { return value; }
    // Shows or hides the label's object.
    void SetActiveText(bool active);

    static void Describe(engine::TypeBuilder<CircularMultiplierZone>& t) {
        t.Field("valueText", &CircularMultiplierZone::valueText);
    }
};

}  // namespace game
