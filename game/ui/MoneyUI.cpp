/*
 * Turns collected gems into flying icons, counts each one when it lands, and adds the count to the
 * saved record when the attempt ends. The event handlers registered in OnCreate drive it: a gem
 * event starts two tweens, and the move tween's completion calls OnGemReachesCounter. The counter
 * is computed from startMoney_ and moneyEarned, not from the record, which changes under it at
 * banking.
 */
#include "game/ui/MoneyUI.h"

#include "engine/anim/TweenSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/session/Session.h"

#include <limits>
#include <string>

namespace game {

void MoneyUI::OnCreate() {
    canvas = GetComponent<engine::Canvas>();
    if (canvas) canvas->SetEnabled(true);
    startMoney_ = SavedMoney();
    UpdateMoneyCounterText();
    Listen(GameEvents::OnGemCollected, &MoneyUI::IncreaseMoneyEarned);
    Listen(GameEvents::OnLevelCompleted, &MoneyUI::SaveMoneyEarned);
    Listen(GameEvents::OnLevelFailed, &MoneyUI::SaveMoneyEarned);
}

int32_t MoneyUI::SavedMoney() const {
    const SaveStore* saves = world().Service<Session>().saves();
    // With no save store the counter starts from 0, and SaveMoneyEarned does nothing.
    return saves ? saves->record().currentMoney : 0;
}

void MoneyUI::WriteCounter(int64_t value) {
    if (engine::UiText* text = moneyCounter.Get()) text->SetText(std::to_string(value));
}

void MoneyUI::UpdateMoneyCounterText() { WriteCounter(SavedMoney()); }

void MoneyUI::IncreaseMoneyEarned(engine::Vec3 gemCollectedPos) {
    const engine::Object* prefab = gemPrefab.get();
    if (!prefab) return;
    engine::Object& icon = world().Instantiate(*prefab, &object());
    engine::Vec3 from = icon.transform().position();
    if (const engine::Camera* camera = engine::Camera::Main(world())) {
        engine::Vec3 screen = camera->WorldToScreenPoint(gemCollectedPos);
        // Depth is dropped so that the icon lies in the overlay's plane.
        from = engine::Vec3(screen.x, screen.y, 0.0f);
    }
    icon.transform().SetPosition(from);
    const engine::Object* destination = gemIcon.Get();
    // Without a destination the icon stays where it started, but the tween still completes and the
    // gem is counted.
    const engine::Vec3 to = destination ? destination->transform().position() : from;

    auto& tweens = world().Service<engine::TweenSystem>();
    ++inFlight_;
    engine::ObjectHandle handle(icon);
    // The callback runs a second later, when the overlay or the icon may be gone, so it holds
    // handles and not pointers.
    engine::Handle<MoneyUI> self(this);
    tweens.Move(icon, to, kFlightSeconds).SetEase(engine::Ease::InOutSine).OnComplete([self, handle] {
        if (MoneyUI* ui = self.Get()) ui->OnGemReachesCounter(handle);
    });
    // The scale tween is given only its end value, so the launch scale has to be set on the icon
    // itself.
    icon.transform().SetLocalScale(engine::Vec3(kLaunchScale));
    tweens.Scale(icon, engine::Vec3(1.0f), kFlightSeconds);
}

void MoneyUI::OnGemReachesCounter(engine::ObjectHandle gem) {
    --inFlight_;
    if (moneyEarned < std::numeric_limits<int32_t>::max()) ++moneyEarned;
    // From the money held when the attempt began: once this attempt is banked the saved
    // money already holds moneyEarned, and a late icon must not count it twice.
    WriteCounter(int64_t(startMoney_) + moneyEarned);
    if (engine::Object* icon = gem.Get()) world().Destroy(*icon);
}

// Adds the whole of moneyEarned on each call and does not reset it, so it must run once per
// attempt.
void MoneyUI::SaveMoneyEarned(int32_t, int32_t) {
    SaveStore* saves = world().Service<Session>().saves();
    if (!saves) return;
    int32_t& money = saves->record().currentMoney;
    // Money never wraps into a loss: a total beyond the record's range stays at its top.
    const int64_t total = int64_t(money) + moneyEarned;
    // The sum is taken in 64 bits: 2147483600 + 100 would overflow int32_t, and is stored as
    // 2147483647.
    money = total > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(total);
}

}  // namespace game
