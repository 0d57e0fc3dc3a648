/*
 * Keeps a ring target's bonus in step with the rings being touched. Creation hands the rings their
 * values; after that a hit appends the owning ring to triggeredZones and an exit removes it. Both
 * then set lastTriggeredMultiplierValue from the end of that list.
 */
#include "game/level/CircularMultiplierController.h"

#include "game/core/GameEvents.h"

#include <algorithm>
#include <string>

namespace game {

void CircularMultiplierController::OnCreate() {
    for (std::size_t i = 0; i < multiplierRings.size(); ++i)
        if (CircularMultiplierZone* ring = multiplierRings[i].Get())
            ring->Setup(i < multipliersValue.size() ? multipliersValue[i] : 0);
}

bool CircularMultiplierController::CheckFields(engine::LoadContext& ctx) {
    // Surplus values pass and are ignored by OnCreate; only a shortage is an error.
    if (multipliersValue.size() >= multiplierRings.size()) return true;
    engine::FieldScope scope(ctx, "multipliersValue");
    ctx.Error(std::to_string(multipliersValue.size()) + " values for " + std::to_string(multiplierRings.size()) +
              " rings (every ring needs a value)");
    return false;
}

CircularMultiplierZone* CircularMultiplierController::ZoneOf(Hurtbox& hurtbox) {
    return hurtbox.GetComponentInParent<CircularMultiplierZone>(true);
}

void CircularMultiplierController::GetHitBy(Hitbox&, Hurtbox& hurtbox) {
    CircularMultiplierZone* zone = ZoneOf(hurtbox);
    if (!zone) return;
    // There is no duplicate check: a ring hit twice is held twice, and each exit removes one
    // entry.
    triggeredZones.emplace_back(zone);
    lastTriggeredMultiplierValue = zone->value;
    triggered = true;
    // Raised last, so listeners already see the new bonus and flag.
    if (!GameEvents::OnCircularMultiplierTriggered.empty()) GameEvents::OnCircularMultiplierTriggered.Raise(this);
}

void CircularMultiplierController::TriggerExitBy(Hitbox&, Hurtbox& hurtbox) {
    CircularMultiplierZone* zone = ZoneOf(hurtbox);
    auto it = std::find_if(triggeredZones.begin(), triggeredZones.end(),
                           [zone](const engine::Handle<CircularMultiplierZone>& h) { return h.Get() == zone; });
    // The zone test matters because a null zone could match an entry whose handle resolves to
    // null.
    if (!zone || it == triggeredZones.end()) return;
    triggeredZones.erase(it);
    // After entering rings worth 5, 10 and 20, leaving the 20 ring makes 10 count, while leaving
    // the 5 ring first keeps 20.
    const CircularMultiplierZone* last = triggeredZones.empty() ? nullptr : triggeredZones.back().Get();
    lastTriggeredMultiplierValue = last ? last->value : 0;
}

void CircularMultiplierController::SetActiveMultipliersText(bool active) {
    for (const engine::Handle<CircularMultiplierZone>& ring : multiplierRings)
        if (CircularMultiplierZone* zone = ring.Get()) zone->SetActiveText(active);
}

}  // namespace game
