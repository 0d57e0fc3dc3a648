/*
 * Stores a ring's bonus and mirrors it in the label; without a label the value is still kept and
 * the label steps are skipped.
 */
#include "game/level/CircularMultiplierZone.h"

#include "engine/scene/Object.h"

#include <string>

namespace game {

void CircularMultiplierZone::Setup(int32_t newValue) {
    value = newValue;
    if (engine::TextLabel* label = valueText.Get()) label->SetText("+" + std::to_string(value));
}

void CircularMultiplierZone::SetActiveText(bool active) {
    if (engine::TextLabel* label = valueText.Get()) label->object().SetActive(active);
}

}  // namespace game
