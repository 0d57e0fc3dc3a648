#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvent.h"
#include "game/core/RunnerState.h"
#include "game/level/BossController.h"
#include "game/level/CubeMultiplier.h"
#include "game/level/EnemyController.h"
#include "game/level/EnvironmentStyle.h"
#include "game/level/FinalMinigame.h"
#include "game/level/GemController.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"
#include "game/player/Fsm.h"

#include <string>

namespace game {

namespace {

// [{"name":"Enemy1","level":1,"active":true,"ragdoll":false,"boss":false}, ...] in creation
// order, inactive (vanished) enemies included.
nlohmann::json EnemiesSection(engine::World& world) {
    nlohmann::json out = nlohmann::json::array();
    for (const EnemyController* enemy : world.FindAll<EnemyController>(true)) {
        const Fsm* driver = enemy->fsm.Get();
        out.push_back({{"name", enemy->object().name()},
                       {"level", enemy->Level()},
                       {"active", enemy->object().activeInHierarchy()},
                       {"ragdoll", driver && driver->isRagdoll()},
                       {"boss", dynamic_cast<const BossController*>(enemy) != nullptr}});
    }
    return out;
}

// {"numberOfSmallEnemies":3,"numberOfBigEnemies":2,"isMinigame":false,
//  "currentMultiplierCounter":0,"multipliers":[1,1.1,...],"timeScale":1}; null without one.
nlohmann::json MinigameSection(engine::World& world) {
    const FinalMinigame* minigame = world.FindFirst<FinalMinigame>(true);
    if (!minigame) return nullptr;
    nlohmann::json values = nlohmann::json::array();
    for (const auto& cube : minigame->multipliers)
        if (const CubeMultiplier* c = cube.Get()) values.push_back(trace::Float(c->multiplierValue));
    return {{"numberOfSmallEnemies", minigame->numberOfSmallEnemies},
            {"numberOfBigEnemies", minigame->numberOfBigEnemies},
            {"isMinigame", minigame->isMinigameStarted()},
            {"currentMultiplierCounter", minigame->currentMultiplierCounter},
            {"multipliers", values},
            {"timeScale", trace::Float(world.time().timeScale)}};
}

}  // namespace

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    registry.Register<EnvironmentStyle>("EnvironmentStyle");
    registry.Register<GemController>("GemController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
    registry.Register<EnemyController>("EnemyController");
    registry.Register<BossController>("BossController");
    registry.Register<CubeMultiplier>("CubeMultiplier");
    registry.Register<FinalMinigame>("FinalMinigame");
    RunnerState::SetSection("enemies", EnemiesSection);
    RunnerState::SetSection("minigame", MinigameSection);
}

}  // namespace game
