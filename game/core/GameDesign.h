// GameDesign: the design registry. One live instance for the whole run gives read-only access
// to the design asset (GameDesignAsset).
//
// Lifetime: the first GameDesign created becomes Instance(), and its object is kept across
// scene loads (made a root of its own on its first frame if it sits inside the scene's tree,
// see KeepForWholeRun.h); a later one (the copy in a reloaded scene) destroys its own object at the end
// of that frame and does nothing else. Other components read Instance() from their own
// OnCreate, so the scene file lists the registries' object before every other object (the
// world creates objects of a load in file order, parent before children).
// Instance() reads null before the first one exists and again once it is destroyed (at the
// end of the program, or when a test's world goes away).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/GameDesignAsset.h"

#include <cstdint>
#include <vector>

namespace game {

class GameDesign : public engine::Component {
public:
    static GameDesign* Instance();

    // The design data; authored. A missing asset reads as an empty one (and is logged once
    // when the registry is created).
    engine::AssetRef<GameDesignAsset> gameDesignAsset;

    // The level template to play now: levels[saved currentLevel mod number of levels]. Null
    // when `levels` is empty. (The saved level is never negative; the index is kept in range
    // regardless.)
    const engine::Object* GetLevelToSpawn() const;
    // The index into `levels` that GetLevelToSpawn uses; -1 when `levels` is empty.
    int GetLevelIndexToSpawn() const;

    const PlayerControllerData& GetPlayerConfig() const { return asset().playerConfig; }
    const std::vector<SkinColorControllerData>& GetSkinColorsData() const { return asset().skinColors; }
    bool PlayerDynamicSkinColor() const { return asset().playerDynamicSkinColor; }
    bool EnemyDynamicSkinColor() const { return asset().enemyDynamicSkinColor; }
    float ClimbSpeedMultiplier() const { return asset().climbSpeedMultiplier; }
    int32_t PathSegmentHp() const { return asset().pathSegmentHp; }
    // The factor stored for `terrainType`. The design must hold every terrain a level uses;
    // a missing one is logged as an error and reads as 1 (speed unchanged).
    float GetTerrainSpeedMultiplier(TerrainType terrainType) const;

    const GameDesignAsset& asset() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<GameDesign>& t) { t.Field("gameDesignAsset", &GameDesign::gameDesignAsset); }

private:
    bool keepAtFirstFrame_ = false;  // the instance sits inside the scene's tree (KeepForWholeRun.h)
};

}  // namespace game
