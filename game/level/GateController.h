// GateController: a gate across the path that changes the player's level by an operation.
//
// The gate shows its operation and number ("+5", "-3", "X2", "÷2") and a positive (adder,
// multiplier) or negative (subtractor, divider) graphic. The first time the player's hit box
// touches it (its hurt box, on the gate or below, answers to this responder) the gate
// vanishes — graphicContainer is deactivated — and raises OnGateTriggered(gateType, value);
// the player applies the operation. Later contacts and every exit are ignored: `triggered`
// is never cleared within a level attempt (a retry reloads the scene).
//
// Authoring: `value` is written as a magnitude of either sign. Normalise(), run when content
// is loaded (OnEdited, standing in for the editor's edit hook), stores what play relies on:
// the magnitude, negated for a subtractor; the label text; which graphic is shown. It is
// idempotent. A divider of magnitude 0 has no result and is refused when content is loaded.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/TextLabel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/GameEnums.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"

#include <cstdint>
#include <string>

namespace game {

class GateController : public engine::Component, public IHurtboxResponder {
public:
    using GateType = game::GateType;

    GateType gateType = GateType::adder;            // authored: the operation
    int32_t value = 1;                              // authored magnitude; normalised when loaded
    engine::Handle<engine::TextLabel> text;         // authored: shows the label
    engine::ObjectHandle positiveGraphic;           // authored: shown for adder and multiplier
    engine::ObjectHandle negativeGraphic;           // authored: shown for subtractor and divider
    engine::ObjectHandle graphicContainer;          // authored: the whole visible gate
    bool triggered = false;                         // fired; never cleared

    // Fires the gate once in its life: hides it and raises OnGateTriggered (when someone
    // listens) with the type and the stored value.
    void HandleGateTriggered();
    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    // Stores the signed value, the label text and the visible graphic for gateType and the
    // magnitude of `value` (see above). The magnitude of the most negative 32-bit number is
    // taken as the largest positive one.
    void Normalise();
    // The label for a type and magnitude: "+" (adder and any other number), "-", "X" or "÷"
    // followed by the magnitude in decimal.
    static std::string LabelFor(GateType gateType, int32_t magnitude);
    // Whether the type shows the positive graphic.
    static bool IsPositive(GateType gateType);

    void OnEdited() override { Normalise(); }

    static void Describe(engine::TypeBuilder<GateController>& t) {
        t.Field("gateType", &GateController::gateType)
            .Field("value", &GateController::value)
            .Field("text", &GateController::text)
            .Field("positiveGraphic", &GateController::positiveGraphic)
            .Field("negativeGraphic", &GateController::negativeGraphic)
            .Field("graphicContainer", &GateController::graphicContainer);
    }
    // Content check: a divider of magnitude 0 has no result.
    bool CheckFields(engine::LoadContext& ctx);
};

}  // namespace game
