/*
 * Paints a row of level markers, a fill image and title texts from one number, the current level.
 * OnCreate takes that number from the Session service and hands it to SetupProgressionBar, which
 * colours each marker through SetUnlockStatus and then SetCurrent. Both setters tolerate missing
 * entries and dead handles, so a partly wired bar still draws what it has. AnimateProgressionBar
 * runs as a sequence over several frames and starts from whatever fill the image shows at that
 * time.
 */
#include "game/ui/LevelProgressionBar.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/session/Session.h"

#include <algorithm>
#include <string>

namespace game {

namespace {
// Floor division and its remainder, so a (never expected) negative level still lands in a
// group of five.
int32_t GroupBase(int32_t level, int32_t size) {
    // C++ division rounds toward zero, so a negative remainder needs one step down: -3 / 5 gives 0
    // with remainder -3, q becomes -1 and the base is -5. Level 7 simply gives 5.
    int32_t q = level / size;
    if (level % size < 0) --q;
    return q * size;
}
}  // namespace

bool LevelProgressionBar::CheckFields(engine::LoadContext& ctx) {
    bool ok = true;
    auto check = [&](const char* field, std::size_t count) {
        // Extra entries are accepted; only a list shorter than the labels is an error. Checking
        // goes on after a failure, so one load reports both lists.
        if (count >= levelsText.size()) return;
        engine::FieldScope scope(ctx, field);
        ctx.Error("needs an entry for every label of levelsText (" + std::to_string(levelsText.size()) + "), got " +
                  std::to_string(count));
        ok = false;
    };
    check("levelsFill", levelsFill.size());
    if (!levelsCurrent.empty()) check("levelsCurrent", levelsCurrent.size());
    return ok;
}

void LevelProgressionBar::OnCreate() {
    SetupProgressionBar(world().Service<Session>().savedLevel());
}

void LevelProgressionBar::SetupProgressionBar(int32_t currentLevel) {
    const int32_t base = GroupBase(currentLevel, kLevelsPerGroup);
    for (std::size_t i = 0; i < levelsText.size(); ++i) {
        // Wider than the record: the group of the last countable level runs past it.
        const int64_t level = int64_t(base) + int64_t(i);
        if (engine::UiText* label = levelsText[i].Get()) label->SetText(std::to_string(level + 1));
        // The order matters: both calls colour the label, and the current level is not yet
        // unlocked, so SetCurrent must come second to replace the locked colour.
        SetUnlockStatus(int(i), level < currentLevel);
        SetCurrent(int(i), level == currentLevel);
    }
    const std::string title = "LEVEL " + std::to_string(int64_t(currentLevel) + 1);
    for (const engine::Handle<engine::UiText>& text : levelTitle)
        if (engine::UiText* t = text.Get()) t->SetText(title);
    // Level 7 has base 5 and fills 2 × 0.25 = 0.5; the group's last level, 9, fills it to 1.
    if (engine::UiImage* fill = progressionBarFill.Get()) fill->SetFillAmount(float(currentLevel - base) * kFillPerLevel);
}

void LevelProgressionBar::SetUnlockStatus(int index, bool unlocked) {
    if (index < 0) return;
    const std::size_t i = std::size_t(index);
    if (i < levelsFill.size())
        if (engine::Object* fill = levelsFill[i].Get()) fill->SetActive(unlocked);
    if (i < levelsText.size())
        if (engine::UiText* label = levelsText[i].Get())
            label->SetColor(unlocked ? engine::Color(1.0f, 1.0f, 1.0f, 1.0f) : levelTextLockedColor);
}

void LevelProgressionBar::SetCurrent(int index, bool current) {
    if (index < 0) return;
    const std::size_t i = std::size_t(index);
    if (i < levelsCurrent.size())
        if (engine::Object* look = levelsCurrent[i].Get()) look->SetActive(current);
    // Taking the look away leaves the label's colour alone; SetUnlockStatus has to set it.
    if (current && i < levelsText.size())
        if (engine::UiText* label = levelsText[i].Get()) label->SetColor(levelTextCurrentColor);
}

void LevelProgressionBar::AnimateProgressionBar(int32_t lev) { StartSequence(AnimateProgressionBarCo(lev)); }

engine::Sequence LevelProgressionBar::AnimateProgressionBarCo(int32_t lev) {
    co_await engine::Wait(0.2f);
    SetCurrent(int(lev - GroupBase(lev, kLevelsPerGroup)), false);
    SetUnlockStatus(int(lev - GroupBase(lev, kLevelsPerGroup)), true);
    co_await engine::Wait(0.1f);
    engine::UiImage* fill = progressionBarFill.Get();
    if (!fill) co_return;
    const float start = fill->fillAmount();
    const float end = start + kFillPerLevel;
    constexpr float kDuration = 0.5f;
    float elapsed = 0.0f;
    do {
        // The image can be destroyed while the sequence waits, so the handle is resolved again on
        // each frame.
        if (!(fill = progressionBarFill.Get())) co_return;
        fill->SetFillAmount(start + (end - start) * std::min(elapsed / kDuration, 1.0f));
        elapsed += world().time().deltaTime;
        co_await engine::NextFrame();
    } while (elapsed < kDuration);
    // The loop ends once elapsed reaches 0.5 s without drawing that last step, so the exact end
    // value is written here.
    if ((fill = progressionBarFill.Get())) fill->SetFillAmount(end);
}

}  // namespace game
