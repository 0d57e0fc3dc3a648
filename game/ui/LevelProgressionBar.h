// LevelProgressionBar: where the level being played stands in its group of five levels, and
// the HUD's "LEVEL N".
//
// Set up once, when created, from the saved current level L (0-based): with base = (L div 5)
// × 5, the first level of L's group, label i reads base + i + 1 (levels are shown 1-based).
// Each marker has one of three looks: done (base + i < L: `levelsFill[i]` active, label
// opaque white), current (base + i == L: `levelsCurrent[i]` active, label in
// `levelTextCurrentColor`) and to come (neither active, label in `levelTextLockedColor`).
// The bar's fill is (L − base) × 0.25, so it reaches the marker of the level being played.
// Every text of `levelTitle` (a label and its shadow) reads "LEVEL " + (L + 1).
// It reacts to no event: a completion during the scene changes nothing, the next scene sets
// it up again.
// AnimateProgressionBar(lev) marks one more level done and grows the bar by a step (0.2 s,
// the marker, 0.1 s, then 0.5 s of growth; the image keeps the fill within 0..1). It is a
// tool command: nothing in the game calls it.
// Limits: `levelsFill` needs an entry for every label, and `levelsCurrent` too unless it is
// empty (checked when content loads); at run time a marker without a fill or current object
// only has its label coloured.
// Authored fields: progressionBarFill, levelsText, levelsFill, levelsCurrent,
// levelTextLockedColor, levelTextCurrentColor, levelTitle.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <cstdint>
#include <vector>

namespace game {

class LevelProgressionBar : public engine::Component {
public:
    static constexpr int kLevelsPerGroup = 5;
    static constexpr float kFillPerLevel = 0.25f;

    engine::Handle<engine::UiImage> progressionBarFill;  // authored
    std::vector<engine::Handle<engine::UiText>> levelsText;  // authored, one per marker
    std::vector<engine::ObjectHandle> levelsFill;            // authored, one per label
    std::vector<engine::ObjectHandle> levelsCurrent;         // authored, one per label or none
    engine::Color levelTextLockedColor{0.6f, 0.6f, 0.6f, 1.0f};  // authored
    engine::Color levelTextCurrentColor{0.106f, 0.227f, 0.420f, 1.0f};  // authored (#1b3a6b)
    std::vector<engine::Handle<engine::UiText>> levelTitle;  // authored: "LEVEL N" and its shadow

    static void Describe(engine::TypeBuilder<LevelProgressionBar>& t) {
        t.Field("progressionBarFill", &LevelProgressionBar::progressionBarFill)
            .Field("levelsText", &LevelProgressionBar::levelsText)
            .Field("levelsFill", &LevelProgressionBar::levelsFill)
            .Field("levelsCurrent", &LevelProgressionBar::levelsCurrent)
            .Field("levelTextLockedColor", &LevelProgressionBar::levelTextLockedColor)
            .Field("levelTextCurrentColor", &LevelProgressionBar::levelTextCurrentColor)
            .Field("levelTitle", &LevelProgressionBar::levelTitle);
    }
    bool CheckFields(engine::LoadContext& ctx);

    void OnCreate() override;

    void SetupProgressionBar(int32_t currentLevel);
    void SetUnlockStatus(int index, bool unlocked);
    // Gives marker `index` the current level's look (or takes it away).
    void SetCurrent(int index, bool current);
    // Tool command: marks level `lev` (its marker is lev mod 5) done and grows the bar.
    void AnimateProgressionBar(int32_t lev);

private:
    engine::Sequence AnimateProgressionBarCo(int32_t lev);
};

}  // namespace game
