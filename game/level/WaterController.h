// WaterController: the water under the path. It colours the water surface for the current
// world when it is created, and reports the player falling in.
//
// Colours: SetupWaterColor (at creation) takes the saved current level L, picks the
// environment (L / 10) mod 3 — ten levels per world, cycling, independent of how the
// environment bar counts — and copies that entry's three colours into the WaterSurface on
// this object, then has the surface apply them. An environment without an entry, or whose
// entry is null, keeps the authored colours. The colour is chosen once per scene load.
// Contacts: it is the responder of a hurt box on its object or below it; the player's hit box
// entering raises OnPlayerHitWater with this object's world height (when someone listens).
// Leaving raises nothing. The surface's height is the object's y: the hurt box's volume is
// authored to lie below it.
// Nothing under the water is seen: from its first frame the water sets the physics floor
// kSunkDepth below its surface, so bodies that sink that deep (a ragdoll thrown off the path,
// a collapsed deck's fragments) stop there and cost the physics step nothing.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "game/core/GameEnums.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"
#include "game/core/OptionalField.h"
#include "game/core/SDictionary.h"

#include <optional>

namespace game {

class WaterController : public engine::Component, public IHurtboxResponder {
public:
    struct WaterColorConfig {
        engine::Color shallowColor;
        engine::Color deepColor;
        engine::Color horizonColor;

        static void Describe(engine::TypeBuilder<WaterColorConfig>& t) {
            t.Field("shallowColor", &WaterColorConfig::shallowColor)
                .Field("deepColor", &WaterColorConfig::deepColor)
                .Field("horizonColor", &WaterColorConfig::horizonColor);
        }
    };

    // Saved levels per world of water colours.
    static constexpr int kLevelsPerEnvironment = 10;
    static constexpr int kEnvironmentCount = 3;

    // Authored: the colours of each environment (null: keep the authored surface colours).
    SDictionary<Environment, std::optional<WaterColorConfig>> waterColors;

    void SetupWaterColor();
    // The environment whose colours the water takes on saved level `currentLevel`.
    static Environment EnvironmentForLevel(int currentLevel);

    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    static constexpr float kSunkDepth = 1.0f;  // units below the surface, clear of the waves

    void OnCreate() override { SetupWaterColor(); }
    void OnStart() override;

    static void Describe(engine::TypeBuilder<WaterController>& t) {
        t.Field("waterColors", &WaterController::waterColors);
    }
};

}  // namespace game
