/*
 * Turns a gate's authored type and number into the signed value, label and graphic used in play,
 * and fires the gate on its first contact. Normalise has to run before that contact, since the
 * event passes on the stored value unchanged.
 */
#include "game/level/GateController.h"

#include "engine/scene/Object.h"
#include "game/core/GameEvents.h"

#include <limits>

namespace game {

namespace {

int32_t Magnitude(int32_t v) {
    // Negating the smallest 32-bit integer would overflow, which is undefined for signed types.
    if (v == std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::max();
    return v < 0 ? -v : v;
}

}  // namespace

bool GateController::IsPositive(GateType type) { return type != GateType::subtractor && type != GateType::divider; }

std::string GateController::LabelFor(GateType type, int32_t magnitude) {
    const char* prefix = "+";
    switch (type) {
        case GateType::subtractor: prefix = "-"; break;
        case GateType::multiplier: prefix = "X"; break;
        case GateType::divider: prefix = "\u00F7"; break;  // ÷
        case GateType::adder: break;
    }
    return prefix + std::to_string(magnitude);
}

void GateController::Normalise() {
    const int32_t magnitude = Magnitude(value);
    // A subtractor written as 3 or -3 is stored as -3, and an adder written as -5 as 5.
    value = gateType == GateType::subtractor ? -magnitude : magnitude;
    // The label takes the magnitude because the prefix already carries the sign; the stored value
    // would read "--3".
    if (engine::TextLabel* label = text.Get()) label->SetText(LabelFor(gateType, magnitude));
    const bool positive = IsPositive(gateType);
    if (engine::Object* g = positiveGraphic.Get()) g->SetActive(positive);
    if (engine::Object* g = negativeGraphic.Get()) g->SetActive(!positive);
}

bool GateController::CheckFields(engine::LoadContext& ctx) {
    if (gateType != GateType::divider || value != 0) return true;
    engine::FieldScope scope(ctx, "value");
    ctx.Error("a divider of 0 has no result (write a magnitude of 1 or more)");
    return false;
}

void GateController::HandleGateTriggered() {
    if (triggered) return;
    // Set before the event is raised, so a contact arriving while listeners run cannot fire the
    // gate again.
    triggered = true;
    if (engine::Object* visuals = graphicContainer.Get()) visuals->SetActive(false);
    if (!GameEvents::OnGateTriggered.empty()) GameEvents::OnGateTriggered.Raise(gateType, value);
}

void GateController::GetHitBy(Hitbox&, Hurtbox&) { HandleGateTriggered(); }

void GateController::TriggerExitBy(Hitbox&, Hurtbox&) {}

}  // namespace game
