/*
 * Draws the progress through a group of levels and decides, records and shows the unlock of the
 * next environment. Creation sets the bar up from the saved level, which also fixes
 * newUnlockedEnviromentIndex, the value RecordUnlock later depends on. The completion handler
 * leaves its decision in decidedLevel_ and decidedUnlock_, and AnimateProgressionBar uses it up
 * when called for the same level.
 */
#include "game/ui/EnvironmentProgressionBar.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"

#include <algorithm>
#include <string>

namespace game {

namespace {
// Floor division and its non-negative remainder (levels are never negative; if one were, it
// would still land on a mark of its group).
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b < 0) ? 1 : 0); }
// For a = -3 and b = 10, FloorDiv gives -1 and this gives -3 + 10 = 7. Both need a positive b.
int32_t FloorMod(int32_t a, int32_t b) { return a - FloorDiv(a, b) * b; }

void SetActive(const engine::ObjectHandle& h, bool active) {
    if (engine::Object* o = h.Get()) o->SetActive(active);
}
// The sign is tested before the cast, which would turn a negative index into a huge one. The
// pointer is into the vector, so it holds only until the vector changes.
template <class T> const T* At(const std::vector<T>& v, int32_t i) {
    return i >= 0 && std::size_t(i) < v.size() ? &v[std::size_t(i)] : nullptr;
}
}  // namespace

bool EnvironmentProgressionBar::CheckFields(engine::LoadContext& ctx) {
    bool ok = true;
    // Reports one field's problem and lets the checks go on, so a single load can list several.
    auto problem = [&](const char* field, const std::string& what) {
        engine::FieldScope scope(ctx, field);
        ctx.Error(what);
        ok = false;
    };
    const int32_t n = levelsToUnlockNewEnv;
    // With n = 1, n / 2 is 0 and the milestone count below would divide by zero.
    if (n < 2) {
        problem("levelsToUnlockNewEnv", "must be at least 2 (half of it marks a milestone), got " + std::to_string(n));
        return false;  // the counts below depend on it
    }
    if (levelsFilledImage.size() < std::size_t(n))
        problem("levelsFilledImage", "needs a mark for each of the " + std::to_string(n) + " levels of a group, got " +
                                         std::to_string(levelsFilledImage.size()));
    if (enviromentsSprites.empty() || enviromentsSprites.size() > std::size_t(kEnvironmentCount))
        problem("enviromentsSprites", "needs one picture per environment, 1 to " + std::to_string(kEnvironmentCount) +
                                          ", got " + std::to_string(enviromentsSprites.size()));
    if (envLabels.size() < enviromentsSprites.size())
        problem("envLabels", "needs a name for each of the " + std::to_string(enviromentsSprites.size()) +
                                 " pictures, got " + std::to_string(envLabels.size()));
    // The highest k that CheckToEnableCheckmark uses is n / half - 1. N = 10 gives 10 / 5 = 2
    // entries; N = 3 gives 3 / 1 = 3, though entry 1 is then never used, as place 2 is neither
    // half nor N.
    const std::size_t milestones = std::size_t(n / (n / 2));
    if (bonusGemsImages.size() < milestones)
        problem("bonusGemsImages", "needs " + std::to_string(milestones) + " milestone icons for groups of " +
                                       std::to_string(n) + ", got " + std::to_string(bonusGemsImages.size()));
    if (bonusCheckmarkImages.size() < milestones)
        problem("bonusCheckmarkImages", "needs " + std::to_string(milestones) + " checkmarks for groups of " +
                                            std::to_string(n) + ", got " + std::to_string(bonusCheckmarkImages.size()));
    return ok;
}

int32_t EnvironmentProgressionBar::GroupSize() const { return std::max(levelsToUnlockNewEnv, 2); }

const std::string* EnvironmentProgressionBar::Sprite(int32_t index) const { return At(enviromentsSprites, index); }

void EnvironmentProgressionBar::OnCreate() {
    SetupProgressionBar(world().Service<Session>().savedLevel());
    Listen(GameEvents::OnLevelCompleted, &EnvironmentProgressionBar::DecideUnlock);
}

void EnvironmentProgressionBar::DecideUnlock(int32_t completedLevel, int32_t) {
    // An inactive bar is not shown by the completed screen, and so unlocks nothing.
    if (!object().activeInHierarchy()) return;
    decidedUnlock_ = RecordUnlock(completedLevel);
    decidedLevel_ = completedLevel;
}

void EnvironmentProgressionBar::SetupProgressionBar(int32_t currentLevel) {
    const int32_t n = GroupSize();
    const int32_t pictures = int32_t(enviromentsSprites.size());
    const int32_t group = FloorDiv(currentLevel, n);
    // Without pictures the index keeps its value and the modulo by zero is avoided. For level 27
    // with N = 10 and 3 pictures, group is 2, the current picture is 2 and the next is 3 mod 3 =
    // 0.
    if (pictures > 0) {
        if (engine::UiImage* image = currentEnvImage.Get())
            if (const std::string* sprite = Sprite(FloorMod(group, pictures))) image->SetPicture(*sprite);
        newUnlockedEnviromentIndex = FloorMod(group + 1, pictures);
        if (engine::UiImage* image = nextEnvImage.Get())
            if (const std::string* sprite = Sprite(newUnlockedEnviromentIndex)) image->SetPicture(*sprite);
    }
    const int32_t played = FloorMod(currentLevel, n);
    // Level 27 sets marks 0 to 6; mark 7, the level being played, is left for
    // AnimateProgressionBarCo.
    for (int32_t i = 0; i < played; ++i) SetMark(i);
}

void EnvironmentProgressionBar::SetMark(int32_t index) {
    if (const engine::ObjectHandle* mark = At(levelsFilledImage, index)) SetActive(*mark, true);
    CheckToEnableCheckmark(index);
}

void EnvironmentProgressionBar::CheckToEnableCheckmark(int32_t normalizedLevel) {
    const int32_t n = GroupSize();
    const int32_t place = normalizedLevel + 1;
    const int32_t half = n / 2;
    if (place != n && place != half) return;
    // With N = 10, half is 5: place 5 gives k = 0 and place 10 gives k = 1. An odd N rounds down:
    // with N = 5, places 2 and 5 also give 0 and 1.
    const int32_t k = place / half - 1;
    if (const engine::ObjectHandle* icon = At(bonusGemsImages, k)) SetActive(*icon, false);
    if (const engine::ObjectHandle* check = At(bonusCheckmarkImages, k)) SetActive(*check, true);
}

bool EnvironmentProgressionBar::RecordUnlock(int32_t currentLevel) {
    SaveStore* saves = world().Service<Session>().saves();
    if (!saves) return false;
    PlayerData& record = saves->record();
    // The list is created even when this level unlocks nothing.
    if (!record.environmentsUnlocked) record.environmentsUnlocked.emplace();
    std::vector<Environment>& list = *record.environmentsUnlocked;
    const Environment next = static_cast<Environment>(newUnlockedEnviromentIndex);
    // Levels count from 0, so with N = 10 level 9 is the last of the first group.
    const bool lastOfGroup = FloorMod(currentLevel, GroupSize()) == GroupSize() - 1;
    if (!lastOfGroup || enviromentsSprites.empty() || std::find(list.begin(), list.end(), next) != list.end())
        return false;
    list.push_back(next);
    return true;
}

void EnvironmentProgressionBar::ShowUnlockPanel() {
    // Copies what nextEnvImage shows now, so it relies on SetupProgressionBar having set that
    // picture.
    if (engine::UiImage* panel = envUnlockedPanelImage.Get())
        if (const engine::UiImage* image = nextEnvImage.Get()) panel->SetPicture(image->picture);
    if (engine::UiText* label = envUnlockePanelLabel.Get())
        if (const std::string* name = At(envLabels, newUnlockedEnviromentIndex)) label->SetText(*name);
}

bool EnvironmentProgressionBar::AnimateProgressionBar(int32_t currentLevel) {
    bool unlocked = false;
    // RecordUnlock must not run again for a decided level: it would find the environment already
    // in the list and return false, and the unlock panel would never show.
    if (decidedLevel_ == currentLevel) {
        unlocked = decidedUnlock_;  // recorded, and saved, with the completion
    } else if (RecordUnlock(currentLevel)) {
        unlocked = true;
        if (SaveStore* saves = world().Service<Session>().saves()) saves->Save();
    }
    // The decision serves one call. A repeat for the same level goes through RecordUnlock, which
    // does not add the environment twice.
    decidedLevel_.reset();
    if (unlocked) ShowUnlockPanel();
    StartSequence(AnimateProgressionBarCo(currentLevel, unlocked));
    return unlocked;
}

engine::Sequence EnvironmentProgressionBar::AnimateProgressionBarCo(int32_t currentLevel, bool envUnlocked) {
    // The unlock is already in the record by now, so a scene that ends during the wait loses only
    // the display.
    co_await engine::Wait(0.2f);
    SetMark(FloorMod(currentLevel, GroupSize()));
    if (envUnlocked) SetActive(envUnlockedContainer, true);
}

void EnvironmentProgressionBar::NextButton() { LevelFlow::Of(world()).Reload(); }

}  // namespace game
