/*
 * Applies level changes and shows them. A gate's change is stored first, through LevelAfterGate,
 * and then displayed by UpdatePlayerLevelWithDelay; other parts store the level themselves and
 * call UpdatePlayerLevel for the display. The display ends in UpdateVisibleLevel and
 * OnPlayerUpdateLevel, which read the level afresh, while the floating difference uses the two
 * levels passed in. ResetPlayer goes round the sequence: it sets and shows the level at once,
 * without floating text.
 */
#include "game/player/PlayerController.h"

#include "engine/anim/TweenSystem.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/player/PlayerFight.h"
#include "game/player/PlayerMuscleControllerBase.h"
#include "game/session/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace game {

void PlayerController::OnCreate() {
    CharacterController::OnCreate();
    world().Service<Session>().player = object().handle();
    fight_ = GetComponent<PlayerFight>();
    muscleController = GetComponentInChildren<PlayerMuscleControllerBase>();
    Listen(GameEvents::OnGateTriggered, &PlayerController::HandleGateTriggered);
}

void PlayerController::UpdateLevelText(int32_t value) {
    if (engine::TextLabel* label = levelText.Get())
        label->SetText("<size=1.5>" + std::to_string(value) + "</size> level");
}

void PlayerController::UpdateLevelTextTransform() {
    CharacterController::UpdateLevelTextTransform();
    engine::TextLabel* label = levelText.Get();
    if (!label) return;
    const PlayerMuscleControllerBase* muscles = muscleController.Get();
    const float growth = muscles ? muscles->normalizedMuscleAmount : 0.0f;
    // Half growth puts the label at 0.43 + 0.5 × 0.07 = 0.465; without a muscle driver it stays at
    // 0.43.
    label->transform().SetLocalPosition({0.0f, engine::math::Lerp(kLabelHeightAtNoGrowth, kLabelHeightAtFullGrowth, growth), 0.0f});
}

// ---------------------------------------------------------------- the level

void PlayerController::UpdateVisibleLevel(int32_t newLevel, bool isSetup) {
    CharacterController::UpdateVisibleLevel(newLevel, isSetup);
    const GameDesignAsset* design = world().Service<Session>().design();
    if (!design || !design->playerDynamicSkinColor) return;
    if (SkinColorController* skin = skinColorController.Get())
        if (skin->UpdateSkinColor(newLevel, isSetup)) PlayLevelUpParticle();
}

int32_t PlayerController::LevelAfterGate(GateType gateType, int32_t level, int32_t gateValue) {
    static constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    static constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    // Sums and products are formed in 64 bits, where two 32-bit values cannot overflow, and only
    // then cut to range: 2000000000 + 500000000 gives 2147483647.
    auto saturate = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax)); };
    switch (gateType) {
        case GateType::adder:
        case GateType::subtractor: return saturate(int64_t{level} + gateValue);
        case GateType::multiplier: return saturate(int64_t{level} * gateValue);
        case GateType::divider: {
            if (gateValue == 0) return level;
            // Rounding up goes toward positive infinity: 7 / 2 = 3.5 gives 4, while -7 / 2 = -3.5
            // gives -3. A level above 2^24 may lose its last digits in the conversion to float.
            const float quotient = std::ceil(static_cast<float>(level) / static_cast<float>(gateValue));
            // 2^31 is exactly representable; every float below it converts without overflow.
            if (quotient >= 2147483648.0f) return static_cast<int32_t>(kMax);
            if (quotient <= -2147483648.0f) return static_cast<int32_t>(kMin);
            return static_cast<int32_t>(quotient);
        }
    }
    return level;
}

void PlayerController::ResetPlayer(int32_t lastLevel) {
    SetLevel(lastLevel);
    // Shows the stored level, not lastLevel, so a value that SetLevel clamped is displayed as it
    // was stored.
    UpdateVisibleLevel(level, true);
    SetupLevelTextVisibleState();
    GameEvents::OnPlayerUpdateLevel.Raise(level);
}

void PlayerController::HandleGateTriggered(GateType gateType, int32_t gateValue) {
    const int32_t before = Level();
    SetLevel(LevelAfterGate(gateType, before, gateValue));
    if (gateType == GateType::adder || gateType == GateType::multiplier) PlayLevelUpParticle();
    // Read back after the store, because a negative result is not kept: level 5 at a gate of -8
    // computes -3, is stored as 0, and the floating text then shows 0 - 5 = -5.
    if (Level() <= 0)
        if (PlayerFight* fight = fight_.Get()) fight->KnockOut(0.0f);
    StartSequence(UpdatePlayerLevelWithDelay(Level(), 0.0f, before));
}

void PlayerController::UpdatePlayerLevel(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel) {
    StartSequence(UpdatePlayerLevelWithDelay(newPlayerLevel, delay, oldPlayerLevel));
}

engine::Sequence PlayerController::UpdatePlayerLevelWithDelay(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel) {
    // 64 bits hold the difference of two 32-bit levels; the clamp below brings it back to the
    // int32_t that the text takes.
    const int64_t levelsDifference = int64_t{newPlayerLevel} - oldPlayerLevel;
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (levelsDifference != 0)
        SpawnLevelsAddedText(static_cast<int32_t>(std::clamp<int64_t>(levelsDifference, -std::numeric_limits<int32_t>::max(),
                                                                       std::numeric_limits<int32_t>::max())));
    // The floating difference is this change's; the label, the looks and the event show the
    // level he has now, so a display delayed past a later change never shows a level he no
    // longer has.
    UpdateVisibleLevel(Level(), false);
    GameEvents::OnPlayerUpdateLevel.Raise(Level());
}

void PlayerController::SpawnLevelsAddedText(int32_t levelsDifference) {
    const bool gain = levelsDifference >= 1;
    const engine::Object* prefab = (gain ? levelAddedTextPrefab : levelSubtractedTextPrefab).get();
    if (!prefab) return;
    engine::Vec3 at = transform().position();
    engine::Quat facing = transform().rotation();
    // Without a label the text starts from his root's position and rotation.
    if (const engine::TextLabel* label = levelText.Get()) {
        at = label->transform().position();
        facing = label->transform().rotation();
    }
    at += engine::math::kUp * kFloatingTextLift;
    // As a child of his root the text travels with him while it rises.
    engine::Object& copy = world().Instantiate(*prefab, at, facing, &object());
    if (engine::TextLabel* text = copy.GetComponentInChildren<engine::TextLabel>()) {
        const int64_t magnitude = levelsDifference < 0 ? -int64_t{levelsDifference} : int64_t{levelsDifference};
        text->SetText((gain ? "+" : "-") + std::to_string(magnitude));
    }
    // The callback keeps the world and a handle rather than this component or the copy, so it
    // touches neither if they are gone when the tween ends.
    engine::ObjectHandle handle = copy.handle();
    engine::World* w = &world();
    world()
        .Service<engine::TweenSystem>()
        .MoveLocalBy(copy, engine::math::kUp * kFloatingTextRise, kFloatingTextDuration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([w, handle] { w->Destroy(handle); });
}

void PlayerController::PlayLevelUpParticle() {
    engine::Object* effect = levelUpParticle.Get();
    if (!effect) return;
    // Activating an effect that is already active would change nothing, so a shown one is replayed
    // through its ParticleEffect; without that component nothing happens.
    if (!effect->activeSelf()) {
        effect->SetActive(true);  // an effect that plays on enable starts here
    } else if (auto* particles = effect->GetComponent<engine::ParticleEffect>()) {
        particles->Play();
    }
}

}  // namespace game
