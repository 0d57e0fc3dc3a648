/*
 * Makes the player's components known to the type registry and supplies the player's part of the
 * runner's state as JSON. RegisterPlayerTypes hands PlayerSection over as a function, so the
 * section is built from the live components of whichever world it is called with. It only reads
 * them, and a missing piece becomes null instead of failing.
 */
#include "game/player/PlayerTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/World.h"
#include "game/character/EnemyController.h"
#include "game/character/SkinColorController.h"
#include "game/core/GameEvent.h"
#include "game/core/RunnerState.h"
#include "game/player/PathCylinderController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerFight.h"
#include "game/player/PlayerMuscleController.h"
#include "game/player/PlayerMuscleControllerLvlup.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowBar.h"
#include "game/player/PlayerThrowOutcome.h"

#include <string>

namespace game {

namespace {

// Lists names in the order the enemies were recorded. Handles that no longer resolve are skipped,
// so the result can be shorter than the state's list; with nothing to name it is an empty array,
// not null.
nlohmann::json HittedEnemies(const PlayerState& state) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& enemy : state.hittedEnemies)
        if (const EnemyController* e = enemy.Get()) names.push_back(e->object().name());
    return names;
}

// {"level":1,"currentSplineIndex":0,"throwResult":"ND","isMinigame":false,
//  "isPlayerMoving":false,"throwInputEnabled":true,"position":[0,0,0],"skinColor":"grey",
//  "normalizedMuscleAmount":0,"isKnockback":false,"hittedEnemies":["Enemy1_0"]}; null without
//  a player or his state record (skinColor and normalizedMuscleAmount without his skin
//  controller or muscle driver).
nlohmann::json PlayerSection(engine::World& world) {
    const PlayerController* player = world.FindFirst<PlayerController>();
    // The record is looked up on the player's own object, so a missing player and a missing record
    // both end in the null section below.
    const PlayerState* state = player ? player->GetComponent<PlayerState>() : nullptr;
    if (!state) return nullptr;
    engine::Vec3 p = player->transform().position();
    const SkinColorController* skin = player->skinColorController.Get();
    const PlayerMuscleControllerBase* muscles = player->muscleController.Get();
    // The JSON library turns a braced list into an object when each entry is a pair that starts
    // with a string, so every entry here has to keep that shape. Enum values go out as names, and
    // the optional parts fall back to null with their key still present.
    return {{"level", player->Level()},
            {"currentSplineIndex", state->currentSplineIndex},
            {"throwResult", std::string(engine::EnumName(state->throwResult))},
            {"isMinigame", state->isMinigame},
            {"isPlayerMoving", state->isPlayerMoving},
            {"throwInputEnabled", state->throwInputEnabled},
            {"position", nlohmann::json::array({trace::Float(p.x), trace::Float(p.y), trace::Float(p.z)})},
            {"skinColor", skin ? nlohmann::json(std::string(engine::EnumName(skin->currentSkinColor))) : nullptr},
            {"normalizedMuscleAmount", muscles ? nlohmann::json(trace::Float(muscles->normalizedMuscleAmount)) : nullptr},
            {"isKnockback", state->isKnockback},
            {"hittedEnemies", HittedEnemies(*state)}};
}

}  // namespace

// The strings are the names the types are registered under, kept apart from the C++ class names,
// so renaming a class does not change them by itself.
void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Register<PlayerController>("PlayerController");
    registry.Register<PlayerState>("PlayerState");
    registry.Register<PlayerThrowBar>("PlayerThrowBar");
    registry.Register<PlayerRun>("PlayerRun");
    registry.Register<PlayerThrowOutcome>("PlayerThrowOutcome");
    registry.Register<PlayerFight>("PlayerFight");
    registry.Register<PathCylinderController>("PathCylinderController");
    registry.Register<PlayerMuscleController>("PlayerMuscleController");
    registry.Register<PlayerMuscleControllerLvlup>("PlayerMuscleControllerLvlup");
    RunnerState::SetSection("player", PlayerSection);
}

}  // namespace game
