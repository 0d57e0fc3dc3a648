/*
 * Fetches the level twice: OnCreate calls LevelToSpawn for its loading work alone and drops the
 * result, then SpawnLevel, run from OnStart, asks again, copies the template and raises
 * OnLevelGenerated. Each failed lookup logs and returns before the raise, so listeners receive a
 * non-null config.
 */
#include "game/flow/LevelGenerator.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/session/Session.h"

#include <string>

namespace game {

void LevelGenerator::OnCreate() {
    if (doNotInstantiateLevel) return;
    world().Service<Session>().LevelToSpawn();
}

void LevelGenerator::SpawnLevel() {
    if (doNotInstantiateLevel) {
        LevelConfig* config = world().FindFirst<LevelConfig>();
        if (!config) {
            engine::Log::Error("LevelGenerator: doNotInstantiateLevel is set but the scene holds no active LevelConfig");
            return;
        }
        GameEvents::OnLevelGenerated.Raise(config);
        return;
    }
    const Session& session = world().Service<Session>();
    // Checked first because the error text further down reads the design's level list.
    if (!session.design()) {
        engine::Log::Error("LevelGenerator: the session has no design to choose a level from");
        return;
    }
    const engine::Object* level = session.LevelToSpawn();
    if (!level) {
        // The index tells the two failures apart: negative means no templates, otherwise it names
        // the one that failed.
        const int index = session.LevelIndexToSpawn();
        if (index < 0) engine::Log::Error("LevelGenerator: the design asset lists no level templates");
        else
            engine::Log::Error("LevelGenerator: level template '" + session.design()->levels[std::size_t(index)].name +
                               "' could not be built (its problems are listed above); no level is played");
        return;
    }
    engine::Object& copy = world().Instantiate(*level, level->transform().localPosition(),
                                               level->transform().localRotation());
    // Recorded before the config check, so spawnedLevel() also names a copy that lacks a
    // LevelConfig.
    spawned_ = copy.handle();
    LevelConfig* config = copy.GetComponent<LevelConfig>();
    if (!config) {
        engine::Log::Error("LevelGenerator: level template '" + level->name() + "' has no LevelConfig on its root");
        return;
    }
    GameEvents::OnLevelGenerated.Raise(config);
}

}  // namespace game
