/*
 * Finds the colour band for a level in the session's design and paints the listed renderers with
 * it, remembering the band's name so that a later call can skip an unchanged colour.
 */
#include "game/character/SkinColorController.h"

#include "engine/scene/World.h"
#include "game/session/Session.h"

namespace game {

const SkinColorController::Data* SkinColorController::FindBand(const std::vector<Data>& table, int32_t level) {
    // With thresholds 0, 10 and 20 and level 15, 20 is passed over and the entry for 10 returned.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (it->level <= level) return &*it;
    return nullptr;
}

bool SkinColorController::UpdateSkinColor(int32_t level, bool isSetup) {
    const GameDesignAsset* design = world().Service<Session>().design();
    if (!design) return false;
    const Data* band = FindBand(design->skinColors, level);
    if (!band) return false;
    // Bands are told apart by their names: two bands of one name count as one colour.
    if (!isSetup && band->skinColor == currentSkinColor) return false;
    currentSkinColor = band->skinColor;
    for (const engine::Handle<engine::MeshRenderer>& r : renderers)
        if (engine::MeshRenderer* renderer = r.Get()) renderer->material().color = band->skinMat;
    return !isSetup;
}

}  // namespace game
