/*
 * Keeps one live design registry and answers design queries from its asset. OnCreate claims the
 * shared pointer or discards a duplicate, OnStart finishes a postponed keep, and OnDestroy
 * releases the claim. The queries go through asset(), which yields an empty design when none is
 * set, so they need no null check.
 */
#include "game/core/GameDesign.h"

#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/core/KeepForWholeRun.h"
#include "game/core/SaveLoadManager.h"

#include <string>

namespace game {

namespace {
// A plain pointer, cleared when the instance is destroyed: a handle kept across worlds could
// name a slot of a later world that happens to reuse the address.
GameDesign*& LiveGameDesign() {
    static GameDesign* instance = nullptr;
    return instance;
}
}  // namespace

GameDesign* GameDesign::Instance() { return LiveGameDesign(); }

void GameDesign::OnCreate() {
    GameDesign*& instance = LiveGameDesign();
    if (!instance) {
        if (IsRootObject(*this)) KeepForWholeRun(*this);
        else keepAtFirstFrame_ = true;
        instance = this;
        if (!gameDesignAsset)
            engine::Log::Error("GameDesign on '" + object().Path() + "' has no gameDesignAsset; the design reads as empty");
    } else if (instance != this) {
        world().Destroy(object());
    }
}

void GameDesign::OnStart() {
    if (keepAtFirstFrame_) {
        keepAtFirstFrame_ = false;
        KeepForWholeRun(*this);
    }
}

void GameDesign::OnDestroy() {
    // A duplicate is destroyed while the first instance lives on, so only the owner may clear the
    // pointer.
    if (LiveGameDesign() == this) LiveGameDesign() = nullptr;
}

const GameDesignAsset& GameDesign::asset() const {
    if (const GameDesignAsset* a = gameDesignAsset.get()) return *a;
    // Static, so the returned reference stays valid after the call.
    static const GameDesignAsset empty;
    return empty;
}

int GameDesign::GetLevelIndexToSpawn() const {
    const auto& levels = asset().levels;
    if (levels.empty()) return -1;
    SaveLoadManager* saves = SaveLoadManager::Instance();
    long long level = saves ? saves->GetPlayerData().currentLevel : 0;
    long long n = static_cast<long long>(levels.size());
    // The signed count keeps a negative level negative until n is added: with 3 levels, 7 gives 1
    // and -1 gives 2.
    return static_cast<int>(((level % n) + n) % n);
}

const engine::Object* GameDesign::GetLevelToSpawn() const {
    int i = GetLevelIndexToSpawn();
    return i < 0 ? nullptr : asset().levels[static_cast<std::size_t>(i)].get();
}

float GameDesign::GetTerrainSpeedMultiplier(TerrainType terrainType) const {
    if (const float* v = asset().terrainsSpeedMultipliers.Find(terrainType)) return *v;
    engine::Log::Error("design: terrainsSpeedMultipliers has no entry for '" + std::string(engine::EnumName(terrainType)) +
                       "'; using 1");
    // Neutral factor; every lookup of a missing terrain reports the error again.
    return 1.0f;
}

}  // namespace game
