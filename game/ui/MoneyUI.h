// MoneyUI: the money counter overlay, and the bank of the money earned in one attempt.
//
// The counter (`moneyCounter`) shows the saved money (PlayerData.currentMoney) plus the gems
// that have reached it in this attempt. Each OnGemCollected launches a copy of `gemPrefab` as
// a child of this overlay at the gem's point on screen (the main camera's projection; the
// overlay's positions are screen pixels): it flies to where `gemIcon` is at that moment in
// 1 s of scaled time (ease in-out sine) while its scale goes from 2 to 1 (the tweens' default
// easing), and only on arrival is it counted (moneyEarned + 1, the counter rewritten as the
// money saved when the attempt began plus moneyEarned) and destroyed. Icons fly independently; one still in flight when the scene reloads is destroyed
// with the overlay and counts nowhere.
// At the end of the attempt, completed or failed, SaveMoneyEarned adds moneyEarned to the
// saved money in memory (the end-of-attempt save point writes the file, GameEvents.h). An
// icon that arrives after that raises the counter and moneyEarned but is not banked; the
// counter never goes down and moneyEarned is not reset. LevelCompleted reads moneyEarned.
// The canvas on this object is taken and shown when the component is created.
// Authored fields: moneyCounter (text), gemPrefab (the flying icon), gemIcon (its
// destination).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"

#include <cstdint>

namespace game {

class MoneyUI : public engine::Component {
public:
    static constexpr float kFlightSeconds = 1.0f;
    static constexpr float kLaunchScale = 2.0f;

    engine::Handle<engine::UiText> moneyCounter;  // authored
    engine::TemplateRef gemPrefab;                // authored
    engine::ObjectHandle gemIcon;                 // authored
    engine::Handle<engine::Canvas> canvas;        // the canvas of this object
    int32_t moneyEarned = 0;                      // gems counted in this attempt

    static void Describe(engine::TypeBuilder<MoneyUI>& t) {
        t.Field("moneyCounter", &MoneyUI::moneyCounter)
            .Field("gemPrefab", &MoneyUI::gemPrefab)
            .Field("gemIcon", &MoneyUI::gemIcon);
    }

    void OnCreate() override;

    // Writes the saved money into the counter.
    void UpdateMoneyCounterText();
    // Launches one flying icon from the gem's world position.
    void IncreaseMoneyEarned(engine::Vec3 gemCollectedPos);
    // An icon has arrived: counts it, rewrites the counter and destroys the icon.
    void OnGemReachesCounter(engine::ObjectHandle gem);
    // Banks moneyEarned into the saved record; the arguments are ignored.
    void SaveMoneyEarned(int32_t currentLevel, int32_t currentScore);

    // Icons launched and not yet arrived.
    int iconsInFlight() const { return inFlight_; }

private:
    int32_t SavedMoney() const;
    void WriteCounter(int64_t value);

    int inFlight_ = 0;
    int32_t startMoney_ = 0;  // the saved money when this counter was created
};

}  // namespace game
