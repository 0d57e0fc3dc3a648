// SkinColorController: a character's skin colour by level band.
//
// The design asset's skinColors table (ascending `level`) names a colour for every band of
// levels. UpdateSkinColor(level, isSetup) picks the band of the highest threshold not above
// `level` — the table is scanned from its last entry toward its first — and paints every
// listed renderer's own material instance in the band's colour (objects sharing the material
// are left alone). During play (isSetup false) nothing is repainted while the band's named
// colour stays the same, and a repaint is reported as true so the character can show it
// (the player's level-up effect). A set-up (creation, a reset) always paints and reports
// false. A level below every threshold, or an empty table, changes nothing and reports false.
//
// The controller subscribes to nothing: the character calls it, and only when the design's
// switch for its kind of character is on (playerDynamicSkinColor, enemyDynamicSkinColor).
// It sits on the character's model (templates/brawler) and lists the skin parts there, so
// every character built from that model carries it.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/GameEnums.h"
#include "game/core/SkinColorControllerData.h"

#include <cstdint>
#include <vector>

namespace game {

class SkinColorController : public engine::Component {
public:
    using Data = SkinColorControllerData;
    using SkinColor = game::SkinColor;

    // Authored: the renderers whose main colour is the skin.
    std::vector<engine::Handle<engine::MeshRenderer>> renderers;
    // The named colour last painted.
    SkinColor currentSkinColor = SkinColor::grey;

    // Paints the band of `level` (see above). Returns true when the skin was repainted
    // during play, never on set-up. Without a design registry nothing changes.
    bool UpdateSkinColor(int32_t level, bool isSetup);

    // The band of `level` in `table` (ascending thresholds): the last entry whose level is
    // at most `level`; null when there is none.
    static const Data* FindBand(const std::vector<Data>& table, int32_t level);

    static void Describe(engine::TypeBuilder<SkinColorController>& t) {
        t.Field("renderers", &SkinColorController::renderers);
    }
};

}  // namespace game
