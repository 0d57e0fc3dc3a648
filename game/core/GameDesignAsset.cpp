/*
 * Binds the design asset's members to the field names by which the type builder knows them.
 */
#include "game/core/GameDesignAsset.h"

namespace game {

void GameDesignAsset::Describe(engine::TypeBuilder<GameDesignAsset>& t) {
    // Each name is a string written by hand, so renaming a member leaves its key as it was until
    // the string changes too.
    t.Field("levels", &GameDesignAsset::levels)
        .Field("playerConfig", &GameDesignAsset::playerConfig)
        .Field("pathSegmentHp", &GameDesignAsset::pathSegmentHp)
        .Field("climbSpeedMultiplier", &GameDesignAsset::climbSpeedMultiplier)
        .Field("terrainsSpeedMultipliers", &GameDesignAsset::terrainsSpeedMultipliers)
        .Field("playerDynamicSkinColor", &GameDesignAsset::playerDynamicSkinColor)
        .Field("enemyDynamicSkinColor", &GameDesignAsset::enemyDynamicSkinColor)
        .Field("skinColors", &GameDesignAsset::skinColors)
        .Field("minimumBaseWindow", &GameDesignAsset::minimumBaseWindow);
}

}  // namespace game
