// CircularMultiplierController: a ring target around a base — nested rings, each with a bonus
// the player adds to his level when his throw ends on the base.
//
// It is the responder of every ring's hurt box. It keeps the rings the player's hit box is
// in, in the order entered; the bonus that counts (lastTriggeredMultiplierValue) is the
// bonus of the most recently entered ring still touched: running in through nested rings,
// the innermost reached; having crossed the centre and left the inner ring again, the ring
// he is still in; outside every ring, 0. Every accepted entry sets `triggered` and raises
// OnCircularMultiplierTriggered (when someone listens) so the player remembers the target.
// The player then applies the bonus at a base (when above 0) and hides the labels
// (SetActiveMultipliersText(false)); after a fall into the water he clears `triggered` and
// shows them again. Despite the name, the bonus is added, not multiplied.
//
// Set-up: when created, ring i gets multipliersValue[i]. A target with fewer values than
// rings is refused when content is loaded (the rings beyond the last value keep 0 if one is
// built in code).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"
#include "game/level/CircularMultiplierZone.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class CircularMultiplierController : public engine::Component, public IHurtboxResponder {
public:
    std::vector<int32_t> multipliersValue{0, 0, 0};                     // authored: bonus per ring
    std::vector<engine::Handle<CircularMultiplierZone>> multiplierRings;  // authored: the rings
    std::vector<engine::Handle<CircularMultiplierZone>> triggeredZones;   // touched, in entry order
    int32_t lastTriggeredMultiplierValue = 0;                             // the bonus that counts
    bool triggered = false;  // set by every accepted entry; cleared by the player after the water

    void OnCreate() override;
    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    int32_t GetLastTriggeredMultiplierValue() const { return lastTriggeredMultiplierValue; }
    // Shows or hides every ring's label, in ring order.
    void SetActiveMultipliersText(bool active);

    static void Describe(engine::TypeBuilder<CircularMultiplierController>& t) {
        t.Field("multipliersValue", &CircularMultiplierController::multipliersValue)
            .Field("multiplierRings", &CircularMultiplierController::multiplierRings);
    }
    // Content check: every ring needs a value.
    bool CheckFields(engine::LoadContext& ctx);

private:
    // The ring that owns `hurtbox`: on its object or the nearest ancestor.
    static CircularMultiplierZone* ZoneOf(Hurtbox& hurtbox);
};

}  // namespace game
