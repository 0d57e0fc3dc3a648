// GameDesignAsset: all tuning data of the game, authored in the content file "design" (a
// GameDesignAsset component on that file's root object), read through GameDesign.
//
// Every member is authored; the code gives none a meaningful default. Limits content must
// respect: `levels` holds at least one template, each with a LevelConfig on its root;
// `terrainsSpeedMultipliers` holds every terrain type a terrain volume of a level carries;
// `skinColors` is in ascending order of level.
// The asset lives in the content library's inert world and never changes at run time.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/GameEnums.h"
#include "game/core/PlayerControllerData.h"
#include "game/core/SDictionary.h"
#include "game/core/SkinColorControllerData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class GameDesignAsset : public engine::Component {
public:
    // The level templates in play order, each read when first played (a run plays few of
    // them; reading one bakes its decks).
    std::vector<engine::LazyTemplateRef> levels;
    PlayerControllerData playerConfig;
    // Hit points of every path segment.
    int32_t pathSegmentHp = 0;
    // Lower end of the slope speed factor: the player's tilt maps onto
    // climbSpeedMultiplier .. climbSpeedMultiplier + 1.
    float climbSpeedMultiplier = 0.0f;
    // The player's speed factor on each special terrain.
    SDictionary<TerrainType, float> terrainsSpeedMultipliers;
    bool playerDynamicSkinColor = false;
    bool enemyDynamicSkinColor = false;
    std::vector<SkinColorControllerData> skinColors;
    // The narrowest base window (fraction of the throw bar) a level's winning line may rely
    // on; `flexfling solve` enforces it (and refuses a design without one), the game never
    // reads it. design.json is its one source.
    float minimumBaseWindow = 0.0f;

    static void Describe(engine::TypeBuilder<GameDesignAsset>& t);
};

}  // namespace game
