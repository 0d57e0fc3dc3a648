// EnvironmentProgressionBar: the progress through the current environment's group of levels,
// on the level-completed screen, and the unlock of the next environment.
//
// Levels come in groups of N = `levelsToUnlockNewEnv`, one group per environment; with S
// pictures in `enviromentsSprites` the environments cycle. Set up once, when created, from the
// saved current level L (the level being played): group e = L div N; `currentEnvImage` shows
// picture e mod S, `nextEnvImage` picture (e + 1) mod S (that index is kept as
// newUnlockedEnviromentIndex); the marks of the levels of the group already played (0 to
// (L mod N) − 1) are set, with their milestones. Milestones are the places half = N div 2
// and N of the group: reaching place n (1-based) with n = half or N swaps milestone icon
// k = n div half − 1 (`bonusGemsImages[k]`) for its checkmark (`bonusCheckmarkImages[k]`).
// The unlock is decided with the completion, not with the screen: at OnLevelCompleted(L) (the
// bar's object active) the bar gives the saved record an empty environment list if it has
// none and, if L is the last level of its group and the list does not hold
// newUnlockedEnviromentIndex yet, appends it. The completion's own save point, which runs once
// every handler of the raise has returned (LevelFlow::CompleteLevel), writes it
// with the next level: a game ended between the completion and the screen (a kill, a quit,
// the system ending a paused app) keeps the unlock, which is earned only on that completion
// and would otherwise never come again.
// AnimateProgressionBar(L), called by LevelCompleted 0.5 s later with the level just
// completed, shows what was decided: on an unlock the next picture and its name (`envLabels`)
// on the unlock panel. Called for a level whose completion the bar did not see (tests, tools),
// it decides then and writes the save file at once. It returns whether it unlocked, and 0.2 s
// later sets mark L mod N (and its milestone) and, on an unlock, shows the panel
// (`envUnlockedContainer`), whose own button calls NextButton.
// Limits, checked when content loads: N ≥ 2, at least N marks, 1 to 3 pictures (one per
// Environment), a name for every picture, N div half milestone icons and checkmarks (2, or 3
// when N is 3). At run time an entry that is missing is skipped, never read out of range.
// Authored fields: levelsToUnlockNewEnv, currentEnvImage, nextEnvImage, levelsFilledImage,
// enviromentsSprites (picture names), envUnlockedContainer, envUnlockedPanelImage,
// envUnlockePanelLabel, envLabels, bonusGemsImages, bonusCheckmarkImages.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/core/GameEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

class EnvironmentProgressionBar : public engine::Component {
public:
    using Environment = game::Environment;
    static constexpr int kEnvironmentCount = 3;  // the values of Environment

    int32_t levelsToUnlockNewEnv = 10;                     // authored, N
    engine::Handle<engine::UiImage> currentEnvImage;        // authored
    engine::Handle<engine::UiImage> nextEnvImage;           // authored
    std::vector<engine::ObjectHandle> levelsFilledImage;    // authored, one mark per level of a group
    std::vector<std::string> enviromentsSprites;            // authored, picture names in Environment order
    engine::ObjectHandle envUnlockedContainer;              // authored, the unlock panel
    engine::Handle<engine::UiImage> envUnlockedPanelImage;  // authored
    engine::Handle<engine::UiText> envUnlockePanelLabel;    // authored
    std::vector<std::string> envLabels;                     // authored, names in Environment order
    std::vector<engine::ObjectHandle> bonusGemsImages;      // authored, milestone icons
    std::vector<engine::ObjectHandle> bonusCheckmarkImages; // authored, their checkmarks
    int32_t newUnlockedEnviromentIndex = 0;                 // set up from the saved level

    static void Describe(engine::TypeBuilder<EnvironmentProgressionBar>& t) {
        t.Field("levelsToUnlockNewEnv", &EnvironmentProgressionBar::levelsToUnlockNewEnv)
            .Field("currentEnvImage", &EnvironmentProgressionBar::currentEnvImage)
            .Field("nextEnvImage", &EnvironmentProgressionBar::nextEnvImage)
            .Field("levelsFilledImage", &EnvironmentProgressionBar::levelsFilledImage)
            .Field("enviromentsSprites", &EnvironmentProgressionBar::enviromentsSprites)
            .Field("envUnlockedContainer", &EnvironmentProgressionBar::envUnlockedContainer)
            .Field("envUnlockedPanelImage", &EnvironmentProgressionBar::envUnlockedPanelImage)
            .Field("envUnlockePanelLabel", &EnvironmentProgressionBar::envUnlockePanelLabel)
            .Field("envLabels", &EnvironmentProgressionBar::envLabels)
            .Field("bonusGemsImages", &EnvironmentProgressionBar::bonusGemsImages)
            .Field("bonusCheckmarkImages", &EnvironmentProgressionBar::bonusCheckmarkImages);
    }
    bool CheckFields(engine::LoadContext& ctx);

    void OnCreate() override;
    // OnLevelCompleted: decides the unlock (see above); the completion's save writes it.
    void DecideUnlock(int32_t completedLevel, int32_t);

    void SetupProgressionBar(int32_t currentLevel);
    void CheckToEnableCheckmark(int32_t normalizedLevel);
    // Advances by the level just completed; true when it unlocked an environment.
    bool AnimateProgressionBar(int32_t currentLevel);
    // The unlock panel's button: starts the next level (LevelFlow::Reload).
    void NextButton();

private:
    engine::Sequence AnimateProgressionBarCo(int32_t currentLevel, bool envUnlocked);
    // N as used at run time: never below 2, so no division by zero whatever code set.
    int32_t GroupSize() const;
    const std::string* Sprite(int32_t index) const;
    void SetMark(int32_t index);
    // Appends the environment L unlocks to the record; true if it did (nothing is written).
    bool RecordUnlock(int32_t currentLevel);
    void ShowUnlockPanel();

    // The unlock decided at the completion of `decidedLevel_`, until the screen shows it.
    std::optional<int32_t> decidedLevel_;
    bool decidedUnlock_ = false;
};

}  // namespace game
