#include "game/player/PlayerController.h"

#include "engine/anim/TweenSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/core/GameDesign.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/core/SaveLoadManager.h"
#include "game/core/StaticMath.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/FinalMinigame.h"
#include "game/player/PlayerMuscleControllerBase.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerThrowOutcome.h"
#include "game/track/SplinesManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace game {

// ---------------------------------------------------------------- lifecycle

void PlayerController::OnCreate() {
    CharacterController::OnCreate();
    state_ = GetComponent<PlayerState>();
    run_ = GetComponent<PlayerRun>();
    outcome_ = GetComponent<PlayerThrowOutcome>();
    hitbox = GetComponentInChildren<Hitbox>();
    muscleController = GetComponentInChildren<PlayerMuscleControllerBase>();

    Listen(GameEvents::OnGateTriggered, &PlayerController::HandleGateTriggered);
    Listen(GameEvents::OnEnemyGetHit, &PlayerController::AttackEnemy);
    Listen(GameEvents::OnHazardGetHit, &PlayerController::HandleHazardGetHit);
}

// A boss fight cut short (the scene reloads mid-fight) must not leave the game slowed down.
void PlayerController::OnDestroy() { SetSlowMotion(false); }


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
    label->transform().SetLocalPosition({0.0f, engine::math::Lerp(kLabelHeightAtNoGrowth, kLabelHeightAtFullGrowth, growth), 0.0f});
}

void PlayerController::ResetPlayer(int32_t lastLevel) {
    SetLevel(lastLevel);
    UpdateVisbileLevel(level, true);
    SetupLevelTextVisibleState();
    GameEvents::OnPlayerUpdateLevel.Raise(level);
}

// ---------------------------------------------------------------- fights

void PlayerController::AttackEnemy(EnemyController* enemy) {
    if (!enemy) return;
    const bool isBoss = enemy->GetComponent<BossController>() != nullptr;
    const int32_t before = Level();
    state_->hittedEnemies.emplace_back(enemy);
    if (!isBoss && before < enemy->Level()) {
        PlayerGetHit(state_->playerConfig.punchHitDelay, state_->playerConfig.strongerEnemyDamage);
        if (!state_->playerConfig.instantGameover)
            enemy->ReceiveKnockback(Fsm::PunchDir::frontal, state_->playerConfig.punchForce, state_->playerConfig.punchHitDelay);
    } else if (!isBoss) {
        Fsm* driver = fsm.Get();
        const Fsm::PunchDir side = driver ? driver->Punch() : Fsm::PunchDir::right;
        enemy->ReceiveKnockback(side, state_->playerConfig.punchForce, state_->playerConfig.punchHitDelay);
        SetLevel(state_->isMinigame ? LevelAfterGate(GateType::adder, before, 1)
                            : LevelAfterGate(GateType::adder, before, enemy->Level()));
        StartSequence(UpdatePlayerLevelWithDelay(Level(), state_->playerConfig.punchHitDelay, before));
    } else {
        StartSequence(BossFight(enemy));
        run_->StopRun();
        GameEvents::OnFinalBossDefeated.Raise();
    }
}

void PlayerController::PlayerGetHit(float animationDelay, int32_t damage) {
    const int32_t before = Level();
    if (state_->isMinigame) {
        StartSequence(PlayerKO_Co(animationDelay));
        StartSequence(UpdatePlayerLevelWithDelay(before, animationDelay, before));
        return;
    }
    if (damage >= 1 && state_->playerConfig.instantGameover) {
        SetLevel(0);
    } else {
        SetLevel(LevelAfterGate(GateType::subtractor, before, -damage));
        if (Level() == 0) SetLevel(state_->playerConfig.isLevelZeroGameover ? 0 : 1);
    }
    if (Level() >= 1) StartSequence(ReceiveKnockbackCo(animationDelay));
    else StartSequence(PlayerKO_Co(animationDelay));
    StartSequence(UpdatePlayerLevelWithDelay(Level(), animationDelay, before));
}

void PlayerController::HandleHazardGetHit() { PlayerGetHit(0.0f, 0); }

void PlayerController::SetHitboxActive(bool active) {
    Hitbox* box = hitbox.Get();
    if (!box) return;
    // Switching the hit box off ends its contacts without exit reports: a terrain patch he
    // stands in is left here, and entered afresh if he is still inside it when it comes on.
    if (!active && state_->currentTerrainType != TerrainType::normal) run_->HandleTerrainChanged(state_->currentTerrainType, false);
    box->object().SetActive(active);
}

engine::Sequence PlayerController::ReceiveKnockbackCo(float delay) {
    SetHitboxActive(false);
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (Fsm* driver = fsm.Get()) driver->PlayerGetHitAnimation();
    state_->isPlayerMoving = false;
    state_->currentSpeed = 0.0f;
    state_->isKnockback = true;
    const engine::Vec3 back = transform().position() - transform().forward() * kKnockbackDistance;
    // The tween goes with his object, so the callback never outlives him.
    world()
        .Service<engine::TweenSystem>()
        .Move(object(), back, kKnockbackDuration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([this] { ResetKnockback(); });
}

void PlayerController::ResetKnockback() {
    if (engine::Spline* spline = state_->currentSpline.Get()) state_->percentage = spline->Project(transform().position());
    SetHitboxActive(true);
    state_->isKnockback = false;
    // A knock-back ends a run where he stands. With none under way there is nothing to
    // resolve: he waits where it put him, and a reset already waiting for it goes on.
    if (state_->runToResolve)
        if (PlayerThrowOutcome* outcome = outcome_.Get()) outcome->CheckCorrectThrow();
}

void PlayerController::SetSlowMotion(bool on) {
    if (on == slowMotion_) return;
    slowMotion_ = on;
    world().time().timeScale = on ? kSlowMotionScale : 1.0f;
}

engine::Sequence PlayerController::BossFight(EnemyController* enemy) {
    engine::Handle<EnemyController> boss(enemy);
    // However the fight ends (run through, or stopped with its owner), time runs at 1 again.
    struct SlowMotionEnd {
        PlayerController* player;
        engine::Handle<PlayerController> alive;
        ~SlowMotionEnd() {
            if (alive) player->SetSlowMotion(false);
        }
    } slowMotionEnd{this, engine::Handle<PlayerController>(this)};

    state_->isPlayerMoving = false;
    auto& tweens = world().Service<engine::TweenSystem>();
    const engine::Vec3 landing = enemy->transform().position() - transform().forward() * kBossJumpBack;
    tweens.Jump(object(), landing, kBossJumpHeight, 1, kBossJumpDuration).SetEase(engine::Ease::InSine);
    if (Fsm* driver = fsm.Get()) driver->FinalPunch();
    co_await engine::Wait(kBossPunchWait);

    SetSlowMotion(true);
    co_await engine::WaitReal(kSlowMotionRealSeconds);
    SetSlowMotion(false);

    if (EnemyController* e = boss.Get()) {
        engine::Vec3 force = state_->playerConfig.punchForce;
        force.y += kBossExtraLift;
        e->ReceiveKnockback(Fsm::PunchDir::right, force, kBossKnockbackDelay);
    }
    co_await engine::Wait(kBossKnockbackDelay);

    tweens.RotateBy(object(), engine::math::kUp, kVictoryTurnDegrees, kVictoryTurnDuration);
    co_await engine::Wait(kVictoryTurnDuration);

    if (Fsm* driver = fsm.Get()) driver->PlayVictoryAnimation();
    GameEvents::InvokeLevelCompletedEvent();
}

// ---------------------------------------------------------------- the level

void PlayerController::UpdateVisbileLevel(int32_t newLevel, bool isSetup) {
    CharacterController::UpdateVisbileLevel(newLevel, isSetup);
    GameDesign* design = GameDesign::Instance();
    if (!design || !design->PlayerDynamicSkinColor()) return;
    if (SkinColorController* skin = skinColorController.Get())
        if (skin->UpdateSkinColor(newLevel, isSetup)) PlayLevelUpParticle();
}

int32_t PlayerController::LevelAfterGate(GateType gateType, int32_t level, int32_t gateValue) {
    static constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    static constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    auto saturate = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, kMin, kMax)); };
    switch (gateType) {
        case GateType::adder:
        case GateType::subtractor: return saturate(int64_t{level} + gateValue);
        case GateType::multiplier: return saturate(int64_t{level} * gateValue);
        case GateType::divider: {
            if (gateValue == 0) return level;
            const float quotient = std::ceil(static_cast<float>(level) / static_cast<float>(gateValue));
            // 2^31 is exactly representable; every float below it converts without overflow.
            if (quotient >= 2147483648.0f) return static_cast<int32_t>(kMax);
            if (quotient <= -2147483648.0f) return static_cast<int32_t>(kMin);
            return static_cast<int32_t>(quotient);
        }
    }
    return level;
}

void PlayerController::HandleGateTriggered(GateType gateType, int32_t gateValue) {
    const int32_t before = Level();
    SetLevel(LevelAfterGate(gateType, before, gateValue));
    if (gateType == GateType::adder || gateType == GateType::multiplier) PlayLevelUpParticle();
    if (Level() <= 0) StartSequence(PlayerKO_Co(0.0f));
    StartSequence(UpdatePlayerLevelWithDelay(Level(), 0.0f, before));
}

engine::Sequence PlayerController::UpdatePlayerLevelWithDelay(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel) {
    const int64_t levelsDifference = int64_t{newPlayerLevel} - oldPlayerLevel;
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (levelsDifference != 0)
        SpawnLevelsAddedText(static_cast<int32_t>(std::clamp<int64_t>(levelsDifference, -std::numeric_limits<int32_t>::max(),
                                                                       std::numeric_limits<int32_t>::max())));
    UpdateVisbileLevel(newPlayerLevel, false);
    GameEvents::OnPlayerUpdateLevel.Raise(newPlayerLevel);
}

void PlayerController::SpawnLevelsAddedText(int32_t levelsDifference) {
    const bool gain = levelsDifference >= 1;
    const engine::Object* prefab = (gain ? levelAddedTextPrefab : levelSubtractedTextPrefab).get();
    if (!prefab) return;
    engine::Vec3 at = transform().position();
    engine::Quat facing = transform().rotation();
    if (const engine::TextLabel* label = levelText.Get()) {
        at = label->transform().position();
        facing = label->transform().rotation();
    }
    at += engine::math::kUp * kFloatingTextLift;
    engine::Object& copy = world().Instantiate(*prefab, at, facing, &object());
    if (engine::TextLabel* text = copy.GetComponentInChildren<engine::TextLabel>()) {
        const int64_t magnitude = levelsDifference < 0 ? -int64_t{levelsDifference} : int64_t{levelsDifference};
        text->SetText((gain ? "+" : "-") + std::to_string(magnitude));
    }
    engine::ObjectHandle handle = copy.handle();
    engine::World* w = &world();
    world()
        .Service<engine::TweenSystem>()
        .MoveLocalBy(copy, engine::math::kUp * kFloatingTextRise, kFloatingTextDuration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([w, handle] { w->Destroy(handle); });
}

engine::Sequence PlayerController::PlayerKO_Co(float delay) {
    SetHitboxActive(false);
    if (delay > 0.0f) co_await engine::Wait(delay);
    state_->isKnockback = true;  // never cleared again: the level ends with this jump
    state_->isPlayerMoving = false;
    HideLevelText();
    if (Fsm* driver = fsm.Get()) driver->PlayerKOAnimation();
    const engine::Vec3 back = transform().position() - transform().forward() * kKnockOutJumpBack;
    // The tween goes with his object, so the callback never outlives him.
    world()
        .Service<engine::TweenSystem>()
        .Jump(object(), back, kKnockOutJumpHeight, 1, kKnockOutJumpDuration)
        .OnComplete([this] {
            if (state_->isMinigame) GameEvents::InvokeLevelCompletedEvent();
            else GameEvents::InvokeLevelFailedEvent();
        });
}

void PlayerController::PlayLevelUpParticle() {
    engine::Object* effect = levelUpParticle.Get();
    if (!effect) return;
    if (!effect->activeSelf()) {
        effect->SetActive(true);  // an effect that plays on enable starts here
    } else if (auto* particles = effect->GetComponent<engine::ParticleEffect>()) {
        particles->Play();
    }
}

}  // namespace game
