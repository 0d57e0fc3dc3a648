// EnvironmentStyle: the look of the current environment — sky, fog, ambient light and the
// colours of the path and its bases — so each world reads differently, not only its water.
//
// The environment is the one the water takes (WaterController::EnvironmentForLevel of the
// saved current level), chosen once per scene load. When created, it writes the look's sky,
// fog and ambient colours into `atmosphere` (the scene's Atmosphere). On OnLevelGenerated it swaps
// colours in the level just generated: every mesh renderer below the level's root whose
// authored colour is a palette entry's `from` is drawn in its `to` (a per-renderer colour
// override, which the path's fracture fragments inherit, since the decks break up later).
// An environment without an entry keeps the authored look; a palette entry whose `from`
// matches nothing changes nothing.
// Authored fields: atmosphere, looks (pairs of environment and look; see Look below).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/render/Atmosphere.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Component.h"
#include "game/core/GameEnums.h"
#include "game/core/SDictionary.h"

#include <vector>

namespace game {

class LevelConfig;

class EnvironmentStyle : public engine::Component {
public:
    struct ColorSwap {
        engine::Color from;
        engine::Color to;
        static void Describe(engine::TypeBuilder<ColorSwap>& t) {
            t.Field("from", &ColorSwap::from).Field("to", &ColorSwap::to);
        }
    };
    struct Look {
        engine::Color skyTopColor;
        engine::Color skyHorizonColor;
        engine::Color skyBottomColor;
        engine::Color fogColor;
        engine::Color ambientColor;
        engine::Color groundAmbientColor;
        std::vector<ColorSwap> palette;
        static void Describe(engine::TypeBuilder<Look>& t) {
            t.Field("skyTopColor", &Look::skyTopColor)
                .Field("skyHorizonColor", &Look::skyHorizonColor)
                .Field("skyBottomColor", &Look::skyBottomColor)
                .Field("fogColor", &Look::fogColor)
                .Field("ambientColor", &Look::ambientColor)
                .Field("groundAmbientColor", &Look::groundAmbientColor)
                .Field("palette", &Look::palette);
        }
    };

    engine::Handle<engine::Atmosphere> atmosphere;  // authored
    SDictionary<Environment, Look> looks;           // authored

    static void Describe(engine::TypeBuilder<EnvironmentStyle>& t) {
        t.Field("atmosphere", &EnvironmentStyle::atmosphere).Field("looks", &EnvironmentStyle::looks);
    }

    void OnCreate() override;

    // The environment of this scene and its look (null: the authored look stays).
    Environment environment() const { return environment_; }
    const Look* CurrentLook() const { return looks.Find(environment_); }
    // Recolours the renderers below `root` by the current palette.
    void ApplyPalette(engine::Object& root) const;

private:
    void HandleLevelGenerated(LevelConfig* config);

    Environment environment_ = Environment::punchIslands;
};

}  // namespace game
