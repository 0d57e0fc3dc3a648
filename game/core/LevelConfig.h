// LevelConfig: per-level settings on the root object of every level template. LevelGenerator
// passes it with OnLevelGenerated; a scene used with doNotInstantiateLevel must hold one.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace game {

class LevelConfig : public engine::Component {
public:
    int32_t playerMaxMusclesLevel = 100;  // level cap of the muscle growth
    int32_t numberOfSmallEnemies = 10;    // small enemies of the final minigame
    int32_t numberOfBigEnemies = 5;       // big enemies of the final minigame

    static void Describe(engine::TypeBuilder<LevelConfig>& t) {
        t.Field("playerMaxMusclesLevel", &LevelConfig::playerMaxMusclesLevel)
            .Field("numberOfSmallEnemies", &LevelConfig::numberOfSmallEnemies)
            .Field("numberOfBigEnemies", &LevelConfig::numberOfBigEnemies);
    }
    // Content check: the muscle growth is complete at half the cap, counted from level 1, so
    // the cap needs room above 2.
    bool CheckFields(engine::LoadContext& ctx) {
        if (playerMaxMusclesLevel > 2) return true;
        engine::FieldScope scope(ctx, "playerMaxMusclesLevel");
        ctx.Error("must be 3 or more, got " + std::to_string(playerMaxMusclesLevel));
        return false;
    }
};

}  // namespace game
