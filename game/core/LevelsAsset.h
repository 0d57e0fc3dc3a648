// LevelsAsset: a second, tool-side data asset: the design asset it edits and the ordered
// list of level templates of the progression. Nothing in the running game reads it; its one
// command is offered to tools.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/GameDesignAsset.h"

#include <string>
#include <vector>

namespace game {

class LevelsAsset : public engine::Component {
public:
    engine::AssetRef<GameDesignAsset> gameDesignAsset;
    std::vector<engine::TemplateRef> levelsProgression;

    // Replaces the design asset's levelsPath with as many (empty) entries as
    // levelsProgression has. Does nothing without a design asset.
    void ConvertLevelsToPath();

    static void Describe(engine::TypeBuilder<LevelsAsset>& t) {
        t.Field("gameDesignAsset", &LevelsAsset::gameDesignAsset).Field("levelsProgression", &LevelsAsset::levelsProgression);
    }

private:
    static void ConvertLevelsArrayToString(const std::vector<engine::TemplateRef>& levels,
                                           std::vector<std::string>& levelsPath);
};

}  // namespace game
