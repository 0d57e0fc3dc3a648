#include "game/player/PlayerTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/character/EnemyController.h"
#include "game/character/SkinColorController.h"
#include "game/core/GameEvent.h"
#include "game/core/RunnerState.h"
#include "game/player/PathCylinderController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerMuscleController.h"
#include "game/player/PlayerMuscleControllerLvlup.h"

#include <string>

namespace game {

namespace {

nlohmann::json HittedEnemies(const PlayerController& player) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& enemy : player.hittedEnemies)
        if (const EnemyController* e = enemy.Get()) names.push_back(e->object().name());
    return names;
}

// {"level":1,"currentSplineIndex":0,"throwResult":"ND","isMinigame":false,
//  "isPlayerMoving":false,"throwInputEnabled":true,"position":[0,0,0],"skinColor":"grey",
//  "normalizedMuscleAmount":0,"isKnockback":false,"hittedEnemies":["Enemy1_0"]}; null without
//  a player (skinColor and normalizedMuscleAmount without his skin controller or muscle driver).
nlohmann::json PlayerSection(engine::World& world) {
    const PlayerController* player = world.FindFirst<PlayerController>();
    if (!player) return nullptr;
    engine::Vec3 p = player->transform().position();
    const SkinColorController* skin = player->skinColorController.Get();
    const PlayerMuscleControllerBase* muscles = player->muscleController.Get();
    return {{"level", player->Level()},
            {"currentSplineIndex", player->currentSplineIndex},
            {"throwResult", std::string(engine::EnumName(player->throwResult))},
            {"isMinigame", player->isMinigame},
            {"isPlayerMoving", player->isPlayerMoving},
            {"throwInputEnabled", player->throwInputEnabled},
            {"position", nlohmann::json::array({trace::Float(p.x), trace::Float(p.y), trace::Float(p.z)})},
            {"skinColor", skin ? nlohmann::json(std::string(engine::EnumName(skin->currentSkinColor))) : nullptr},
            {"normalizedMuscleAmount", muscles ? nlohmann::json(trace::Float(muscles->normalizedMuscleAmount)) : nullptr},
            {"isKnockback", player->isKnockback},
            {"hittedEnemies", HittedEnemies(*player)}};
}

}  // namespace

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Register<PlayerController>("PlayerController");
    registry.Register<PathCylinderController>("PathCylinderController");
    registry.Register<PlayerMuscleController>("PlayerMuscleController");
    registry.Register<PlayerMuscleControllerLvlup>("PlayerMuscleControllerLvlup");
    RunnerState::SetSection("player", PlayerSection);
}

}  // namespace game
