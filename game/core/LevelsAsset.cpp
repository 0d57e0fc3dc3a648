/*
 * Overwrites a design asset's path list with blanks, sized by the progression: three templates
 * over five stored paths leave three empty strings.
 */
#include "game/core/LevelsAsset.h"

namespace game {

void LevelsAsset::ConvertLevelsToPath() {
    if (GameDesignAsset* design = gameDesignAsset.get()) ConvertLevelsArrayToString(levelsProgression, design->levelsPath);
}

void LevelsAsset::ConvertLevelsArrayToString(const std::vector<engine::TemplateRef>& levels,
                                             std::vector<std::string>& levelsPath) {
    levelsPath = std::vector<std::string>(levels.size());
}

}  // namespace game
