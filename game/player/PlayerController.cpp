#include "game/player/PlayerController.h"

#include "engine/anim/TweenSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/core/StaticMath.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/FinalMinigame.h"
#include "game/level/HazardController.h"
#include "game/level/HazardReach.h"
#include "game/flow/LevelFlow.h"
#include "game/player/PlayerMuscleControllerBase.h"
#include "game/session/Session.h"
#include "game/track/SegmentRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace game {

namespace {

// a / b for the run's ratios; a run of no duration counts as complete rather than dividing
// by zero (authored durations are positive).
float Ratio(float a, float b) { return b > 0.0f ? a / b : 1.0f; }


}  // namespace

// ---------------------------------------------------------------- lifecycle

void PlayerController::OnCreate() {
    CharacterController::OnCreate();
    world().Service<engine::Input>().multiTouchEnabled = false;
    hitbox = GetComponentInChildren<Hitbox>();
    muscleController = GetComponentInChildren<PlayerMuscleControllerBase>();
    Session& session = world().Service<Session>();
    session.player = object().handle();
    if (const GameDesignAsset* design = session.design()) playerConfig = design->playerConfig;
    if (engine::ParticleEffect* mud = mudSplatParticle.Get()) mud->object().SetActive(true);

    Listen(GameEvents::OnTerrainChanged, &PlayerController::HandleTerrainChanged);
    Listen(GameEvents::OnLevelGenerated, &PlayerController::SetupPlayer);
    Listen(GameEvents::OnPlayerHitWater, &PlayerController::HandlePlayerHitWater);
    Listen(GameEvents::OnPathSegmentCollapse, &PlayerController::HandlePathSegmentCollapse);
    Listen(GameEvents::OnGateTriggered, &PlayerController::HandleGateTriggered);
    Listen(GameEvents::OnEnemyGetHit, &PlayerController::AttackEnemy);
    Listen(GameEvents::OnHazardGetHit, &PlayerController::HandleHazardGetHit);
    Listen(GameEvents::OnFinalMinigameTriggered, &PlayerController::HandleFinalMinigameTriggered);
    Listen(GameEvents::OnCircularMultiplierTriggered, &PlayerController::HandleCircualMultiplierTriggered);
}

// A boss fight cut short (the scene reloads mid-fight) must not leave the game slowed down.
void PlayerController::OnDestroy() { SetSlowMotion(false); }


void PlayerController::OnStart() {
    CharacterController::OnStart();
    GameEvents::OnThrowBarUpdate.Raise(0.0f);
    if (world().Service<Session>().savedLevel() == 0) {
        isTutorial = true;
        GameEvents::OnTutorialStageChanged.Raise(TutorialStage::hold);
    }
}

void PlayerController::OnUpdate() {
    if (isKnockback) return;
    if (!isMinigame) ThrowPlayerInput();
    MovePlayer();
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
    label->transform().SetLocalPosition({0.0f, engine::math::Lerp(kLabelHeightAtNoGrowth, kLabelHeightAtFullGrowth, growth), 0.0f});
}

// ---------------------------------------------------------------- set-up

void PlayerController::SetupPlayer(LevelConfig* /*levelConfig*/) {
    splineManager = &world().Service<SegmentRegistry>();
    currentSpline = splineManager->GetSplineByIndex(0);
    percentage = 0.0;
    PositionPlayerOnPath(false);
}

void PlayerController::PositionPlayerOnPath(bool smoothed) {
    engine::Spline* spline = currentSpline.Get();
    if (!spline) return;
    engine::SplineSample sample = spline->EvaluateExact(percentage);
    if (!smoothed) {
        transform().SetPositionAndRotation(sample.position, sample.rotation);
        return;
    }
    if (Fsm* driver = fsm.Get()) driver->PlayJumpAnimation();
    auto& tweens = world().Service<engine::TweenSystem>();
    tweens.Jump(object(), sample.position, kJumpHeight, 1, kJumpDuration).SetEase(engine::Ease::InSine).SetDelay(kJumpDelay);
    tweens.Rotate(object(), sample.rotation, kJumpTurnDuration).SetEase(engine::Ease::InOutQuad).SetDelay(kJumpDelay);
}

// ---------------------------------------------------------------- throw input

void PlayerController::ThrowPlayerInput() {
    if (!throwInputEnabled) return;
    const engine::Input& input = world().Service<engine::Input>();
    const float dt = world().time().deltaTime;

    if (input.wentDown()) {
        if (isFirstTap) {
            isFirstTap = false;
            LevelFlow::Of(world()).StartLevel();
        }
        if (isTutorial) GameEvents::OnTutorialStageChanged.Raise(TutorialStage::keepHolding);
    }

    if (input.held()) {
        if (fillDirectionUP) {
            pressedTimer += dt;
            if (isTutorial && pressedTimer >= playerConfig.tutorialThrowDuration) {
                pressedTimer = playerConfig.tutorialThrowDuration;
                GameEvents::OnTutorialStageChanged.Raise(TutorialStage::release);
            }
        } else {
            pressedTimer -= dt;
        }
        normalizedThrowForce = engine::math::Clamp01(Ratio(pressedTimer, playerConfig.throwTimerFillDuration));
        GameEvents::OnThrowBarUpdate.Raise(normalizedThrowForce);
        if (normalizedThrowForce <= 0.0f) fillDirectionUP = true;
        else if (normalizedThrowForce >= 1.0f) fillDirectionUP = false;
    } else if (input.released()) {
        ThrowPlayer(normalizedThrowForce);
        pressedTimer = 0.0f;
        if (isTutorial) {
            isTutorial = false;
            GameEvents::OnTutorialStageChanged.Raise(TutorialStage::end);
        }
    }
}

void PlayerController::ThrowPlayer(float normalizedForce) {
    throwInputEnabled = false;
    runToResolve_ = true;
    moveTimer = engine::math::Lerp(playerConfig.minMaxThrowForce.x, playerConfig.minMaxThrowForce.y, normalizedForce);
    moveTimerElapsed = 0.0f;
    isPlayerMoving = true;
}

// ---------------------------------------------------------------- the run

void PlayerController::MovePlayer() {
    if (!isPlayerMoving) return;
    const float dt = world().time().deltaTime;
    moveTimerElapsed += dt;

    float speed;
    if (isMinigame) {
        speed = playerConfig.minigameWalkSpeed;
    } else {
        float base = engine::math::Lerp(playerConfig.minMaxSpeed.x, playerConfig.minMaxSpeed.y,
                                        Ratio(moveTimer, playerConfig.throwTimerFillDuration));
        float shape = playerConfig.accelerationCurve.Evaluate(Ratio(moveTimerElapsed, moveTimer));
        speed = base * shape * climbSpeedMultiplier * terrainTypeMultiplier;
    }
    currentSpeed = std::max(speed, 0.0f);
    if (Fsm* driver = fsm.Get()) driver->SetSpeed(Ratio(currentSpeed, playerConfig.minMaxSpeed.x));

    if (currentSpeed == 0.0f && throwResult != ThrowResult::inWater) {
        isPlayerMoving = false;
        CheckCorrectThrow();
    }

    // Past the end of the spline (or with no spline left: beyond the last base) he goes
    // straight on along his facing; only a player falling into the water sinks.
    if (percentage >= 1.0 || !currentSpline) {
        engine::Vec3 step = transform().forward() * (currentSpeed * dt);
        if (throwResult == ThrowResult::inWater) step.y -= kSinkSpeed * dt;
        transform().Translate(step);
    } else {
        MovePlayerOnPath();
    }
    UpdateCurrentTerrainTypeParticle();
}

void PlayerController::MovePlayerOnPath() {
    const double distance = static_cast<double>(currentSpeed) * world().time().deltaTime;
    percentage = std::clamp(currentSpline->Travel(percentage, distance), 0.0, 1.0);
    PositionPlayerOnPath(false);
    UpdateClimbSpeedMultiplier();
}

void PlayerController::UpdateClimbSpeedMultiplier() {
    const GameDesignAsset* design = world().Service<Session>().design();
    if (!design) return;
    const engine::Transform& t = transform();
    // Positive when pitched nose-up (climbing), negative nose-down.
    float angle = engine::math::SignedAngle(t.up(), engine::math::kUp, t.right());
    float c = design->climbSpeedMultiplier;
    climbSpeedMultiplier = StaticMath::RemapClamped(angle, kSteepSlope, -kSteepSlope, c, c + 1.0f);
}

void PlayerController::UpdateCurrentTerrainTypeParticle() {
    if (currentTerrainType != TerrainType::mud) return;
    engine::ParticleEffect* mud = mudSplatParticle.Get();
    if (!mud) return;
    if (currentSpeed > 0.0f) {
        if (!mud->isPlaying()) mud->Play();
    } else {
        mud->Stop();
    }
}

void PlayerController::HandleTerrainChanged(TerrainType terrainType, bool enable) {
    Fsm* driver = fsm.Get();
    if (enable) {
        if (driver && terrainType == TerrainType::ice) driver->SetSlideAnimation(true);
        if (driver && terrainType == TerrainType::mud) driver->SetMudWalkAnimation(true);
        const Session& session = world().Service<Session>();
        terrainTypeMultiplier = session.design() ? session.TerrainSpeedMultiplier(terrainType) : 1.0f;
        currentTerrainType = terrainType;
    } else {
        if (driver && terrainType == TerrainType::ice) driver->SetSlideAnimation(false);
        if (driver && terrainType == TerrainType::mud) driver->SetMudWalkAnimation(false);
        terrainTypeMultiplier = 1.0f;
        currentTerrainType = TerrainType::normal;
    }
}

// ---------------------------------------------------------------- the outcome

void PlayerController::HandleCylinderEnter(engine::Object& cylinder) {
    // The base he set out from is no target: his hit box, switched back on there after a
    // knock-back, enters it afresh (switching off reported no exit), and a knock-back can push
    // him back into it. Taking it for the target would end the next run in the water (he runs
    // out of it) or count a landing he never made.
    if (startCylinderTriggered.Get() == &cylinder) return;
    if (startCylinderTriggered) targetCylinderTriggered = cylinder.handle();
    else startCylinderTriggered = cylinder.handle();
}

void PlayerController::HandleCylinderExit() {
    if (isMinigame || !targetCylinderTriggered) return;
    if (isKnockback) {
        targetCylinderTriggered.Reset();
        return;
    }
    // He ran through the base and out on the far side.
    throwResult = ThrowResult::inWater;
    if (Fsm* driver = fsm.Get()) driver->SetFallingAnimation(true);
    HideLevelText();
    targetCylinderTriggered.Reset();
    // The run's clock jumps to one second before its end: the speed follows the last second
    // of the acceleration curve while he sinks.
    moveTimerElapsed = moveTimer - 1.0f;
}

void PlayerController::CheckCorrectThrow() {
    if (isMinigame) return;
    runToResolve_ = false;
    if (targetCylinderTriggered) {
        throwResult = ThrowResult::onBase;
        startCylinderTriggered = targetCylinderTriggered;
        targetCylinderTriggered.Reset();
        // A ring target's bonus counts as an adder; a bonus of 0 (or below) adds nothing but
        // still uses the target up.
        if (CircularMultiplierController* rings = triggeredCircularMultiplierController.Get()) {
            const int32_t bonus = rings->lastTriggeredMultiplierValue;
            if (bonus >= 1) HandleGateTriggered(GateType::adder, bonus);
            rings->SetActiveMultipliersText(false);
            triggeredCircularMultiplierController.Reset();
        }
    } else if (throwResult != ThrowResult::inWater) {
        throwResult = ThrowResult::onPath;
    }
    // Reaching a base costs the segment just completed a hit point too. A collapse reaches
    // HandlePathSegmentCollapse before this call returns.
    if (throwResult != ThrowResult::inWater)
        if (SegmentRegistry* splines = splineManager) splines->ScaleShatterByIndex(currentSplineIndex);
    StartSequence(ResetPlayerPos());
}

engine::Sequence PlayerController::ResetPlayerPos() {
    if (isKnockback) co_await engine::WaitUntil([this] { return !isKnockback; });
    co_await engine::Wait(kResetDelay);

    GameEvents::OnThrowBarUpdate.Raise(0.0f);
    if (Fsm* driver = fsm.Get()) driver->SetFallingAnimation(false);
    SegmentRegistry* splines = splineManager;

    switch (throwResult) {
        case ThrowResult::inWater:
            startCylinderTriggered.Reset();
            if (splines) splines->ResetShatterByIndex(currentSplineIndex);
            ResetPlayer(lastPlayerLevel);
            for (auto& enemy : hittedEnemies)
                if (EnemyController* e = enemy.Get()) e->RespawnEnemy();
            percentage = 0.0;
            PositionPlayerOnPath(false);
            if (CircularMultiplierController* rings = triggeredCircularMultiplierController.Get()) {
                rings->triggered = false;
                rings->SetActiveMultipliersText(true);
                triggeredCircularMultiplierController.Reset();
            }
            if (!splines || !splines->IsPathCollapsedByIndex(currentSplineIndex)) {
                throwResult = ThrowResult::ND;
                throwInputEnabled = true;
            }
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::onBase:
            lastPlayerLevel = Level();
            hittedEnemies.clear();
            currentSplineIndex += 1;
            currentSpline = splines ? splines->GetSplineByIndex(currentSplineIndex) : nullptr;
            percentage = 0.0;
            PositionPlayerOnPath(true);
            co_await engine::Wait(kJumpSettleTime);
            throwResult = ThrowResult::ND;
            throwInputEnabled = true;
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::onPath:
            // A collapsed segment: he is falling and the water will fail the level.
            if (splines && splines->IsPathCollapsedByIndex(currentSplineIndex)) co_return;
            throwResult = ThrowResult::ND;
            throwInputEnabled = true;
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::ND:
            // A second reset after one that already finished.
            throwInputEnabled = true;
            GameEvents::OnPlayerPositionResetted.Raise();
            break;
    }
}

void PlayerController::ResetPlayer(int32_t lastLevel) {
    SetLevel(lastLevel);
    UpdateVisbileLevel(level, true);
    SetupLevelTextVisibleState();
    GameEvents::OnPlayerUpdateLevel.Raise(level);
}

void PlayerController::HandlePlayerHitWater(float waterYPos) { StartSequence(PlayerHitWaterCo(waterYPos)); }

engine::Sequence PlayerController::PlayerHitWaterCo(float waterYPos) {
    if (const engine::Object* splash = waterSplashParticle.get()) {
        engine::Vec3 p = transform().position();
        engine::Vec3 f = transform().forward();
        engine::Vec3 at{p.x + kSplashAhead * f.x, waterYPos - kSplashDepth, p.z + kSplashAhead * f.z};
        world().Instantiate(*splash, at, splash->transform().rotation());
    }
    if (throwResult == ThrowResult::onPath) {
        // Falling from a collapsed segment.
        StopRun();
        LevelFlow::Of(world()).FailLevel();
        co_return;
    }
    co_await engine::Wait(kWaterResolveDelay);
    StopRun();
    CheckCorrectThrow();
}

void PlayerController::StopRun() {
    currentSpeed = 0.0f;
    if (Fsm* driver = fsm.Get()) driver->SetSpeed(0.0f);
    isPlayerMoving = false;
}

void PlayerController::HandlePathSegmentCollapse() {
    if (throwResult == ThrowResult::inWater) {
        LevelFlow::Of(world()).FailLevel();
    } else if (throwResult == ThrowResult::onPath) {
        // Gravity takes him down through the broken path.
        if (engine::RigidBody* body = GetComponent<engine::RigidBody>()) body->isKinematic = false;
        if (Fsm* driver = fsm.Get()) driver->SetFallingAnimation(true);
    }
}

// ---------------------------------------------------------------- fights

void PlayerController::AttackEnemy(EnemyController* enemy) {
    if (!enemy) return;
    const bool isBoss = enemy->GetComponent<BossController>() != nullptr;
    const int32_t before = Level();
    hittedEnemies.emplace_back(enemy);
    if (!isBoss && before < enemy->Level()) {
        PlayerGetHit(playerConfig.punchHitDelay, playerConfig.strongerEnemyDamage);
        if (!playerConfig.instantGameover)
            enemy->ReceiveKnockback(Fsm::PunchDir::frontal, playerConfig.punchForce, playerConfig.punchHitDelay);
    } else if (!isBoss) {
        Fsm* driver = fsm.Get();
        const Fsm::PunchDir side = driver ? driver->Punch() : Fsm::PunchDir::right;
        enemy->ReceiveKnockback(side, playerConfig.punchForce, playerConfig.punchHitDelay);
        SetLevel(isMinigame ? LevelAfterGate(GateType::adder, before, 1)
                            : LevelAfterGate(GateType::adder, before, enemy->Level()));
        StartSequence(UpdatePlayerLevelWithDelay(Level(), playerConfig.punchHitDelay, before));
    } else {
        StartSequence(BossFight(enemy));
        StopRun();
        GameEvents::OnFinalBossDefeated.Raise();
    }
}

void PlayerController::PlayerGetHit(float animationDelay, int32_t damage) {
    const int32_t before = Level();
    if (isMinigame) {
        StartSequence(PlayerKO_Co(animationDelay));
        StartSequence(UpdatePlayerLevelWithDelay(before, animationDelay, before));
        return;
    }
    if (damage >= 1 && playerConfig.instantGameover) {
        SetLevel(0);
    } else {
        SetLevel(LevelAfterGate(GateType::subtractor, before, -damage));
        if (Level() == 0) SetLevel(playerConfig.isLevelZeroGameover ? 0 : 1);
    }
    if (Level() >= 1) StartSequence(ReceiveKnockbackCo(animationDelay));
    else StartSequence(PlayerKO_Co(animationDelay));
    StartSequence(UpdatePlayerLevelWithDelay(Level(), animationDelay, before));
}

void PlayerController::HandleHazardGetHit() {
    // Back along the path until no hazard reaches him: a hit while he waits is never repeated.
    engine::Spline* spline = currentSpline.Get();
    const Hitbox* box = hitbox.Get();
    const engine::BoxCollider* collider = box ? box->GetComponent<engine::BoxCollider>() : nullptr;
    // Not in the air over the water: a run already lost falls on wherever it is knocked.
    if (spline && collider && !isMinigame && throwResult != ThrowResult::inWater) {
        std::vector<const std::vector<Bounds3>*> reaches;
        for (HazardController* hazard : world().FindAll<HazardController>()) reaches.push_back(&hazard->Reach());
        const Bounds3 body = HazardReach::Moved(HazardReach::BoundsOf(*collider, collider->transform().localToWorld()),
                                                -transform().position());
        const double percent = spline->Project(transform().position());
        const double back = HazardReach::ClearDistanceBack(*spline, percent, body, reaches, kKnockbackDistance);
        hazardKnockback_ = back > 0.0 ? back : percent * spline->Length();  // no clear point: the segment's start
    }
    PlayerGetHit(0.0f, 0);
}

void PlayerController::SetHitboxActive(bool active) {
    Hitbox* box = hitbox.Get();
    if (!box) return;
    // Switching the hit box off ends its contacts without exit reports: a terrain patch he
    // stands in is left here, and entered afresh if he is still inside it when it comes on.
    if (!active && currentTerrainType != TerrainType::normal) HandleTerrainChanged(currentTerrainType, false);
    box->object().SetActive(active);
}

engine::Sequence PlayerController::ReceiveKnockbackCo(float delay) {
    SetHitboxActive(false);
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (Fsm* driver = fsm.Get()) driver->PlayerGetHitAnimation();
    isPlayerMoving = false;
    currentSpeed = 0.0f;
    isKnockback = true;
    engine::Vec3 back = transform().position() - transform().forward() * kKnockbackDistance;
    if (engine::Spline* spline = currentSpline.Get(); spline && hazardKnockback_ > 0.0) {
        const double from = spline->Project(transform().position());
        back = spline->EvaluateExact(spline->Travel(from, hazardKnockback_, engine::TravelDirection::Backward)).position;
    }
    hazardKnockback_ = 0.0;
    // The tween goes with his object, so the callback never outlives him.
    world()
        .Service<engine::TweenSystem>()
        .Move(object(), back, kKnockbackDuration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([this] { ResetKnockback(); });
}

void PlayerController::ResetKnockback() {
    if (engine::Spline* spline = currentSpline.Get()) percentage = spline->Project(transform().position());
    SetHitboxActive(true);
    isKnockback = false;
    // A knock-back ends a run where he stands. With none under way there is nothing to
    // resolve: he waits where it put him, and a reset already waiting for it goes on.
    if (runToResolve_) CheckCorrectThrow();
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

    isPlayerMoving = false;
    auto& tweens = world().Service<engine::TweenSystem>();
    const engine::Vec3 landing = enemy->transform().position() - transform().forward() * kBossJumpBack;
    tweens.Jump(object(), landing, kBossJumpHeight, 1, kBossJumpDuration).SetEase(engine::Ease::InSine);
    if (Fsm* driver = fsm.Get()) driver->FinalPunch();
    co_await engine::Wait(kBossPunchWait);

    SetSlowMotion(true);
    co_await engine::WaitReal(kSlowMotionRealSeconds);
    SetSlowMotion(false);

    if (EnemyController* e = boss.Get()) {
        engine::Vec3 force = playerConfig.punchForce;
        force.y += kBossExtraLift;
        e->ReceiveKnockback(Fsm::PunchDir::right, force, kBossKnockbackDelay);
    }
    co_await engine::Wait(kBossKnockbackDelay);

    tweens.RotateBy(object(), engine::math::kUp, kVictoryTurnDegrees, kVictoryTurnDuration);
    co_await engine::Wait(kVictoryTurnDuration);

    if (Fsm* driver = fsm.Get()) driver->PlayVictoryAnimation();
    LevelFlow::Of(world()).CompleteLevel();
}

void PlayerController::HandleFinalMinigameTriggered(FinalMinigame* finalMinigame) {
    isMinigame = true;
    currentSpline = finalMinigame ? finalMinigame->minigamePath.Get() : nullptr;
    if (engine::Spline* spline = currentSpline.Get()) percentage = spline->Project(transform().position());
    PositionPlayerOnPath(false);
}

// ---------------------------------------------------------------- the level

void PlayerController::UpdateVisbileLevel(int32_t newLevel, bool isSetup) {
    CharacterController::UpdateVisbileLevel(newLevel, isSetup);
    const GameDesignAsset* design = world().Service<Session>().design();
    if (!design || !design->playerDynamicSkinColor) return;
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

void PlayerController::HandleCircualMultiplierTriggered(CircularMultiplierController* circularMultiplier) {
    triggeredCircularMultiplierController = circularMultiplier;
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
    // The floating difference is this change's; the label, the looks and the event show the
    // level he has now, so a display delayed past a later change never shows a level he no
    // longer has.
    UpdateVisbileLevel(Level(), false);
    GameEvents::OnPlayerUpdateLevel.Raise(Level());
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
    isKnockback = true;  // never cleared again: the level ends with this jump
    isPlayerMoving = false;
    HideLevelText();
    if (Fsm* driver = fsm.Get()) driver->PlayerKOAnimation();
    const engine::Vec3 back = transform().position() - transform().forward() * kKnockOutJumpBack;
    // The tween goes with his object, so the callback never outlives him.
    world()
        .Service<engine::TweenSystem>()
        .Jump(object(), back, kKnockOutJumpHeight, 1, kKnockOutJumpDuration)
        .OnComplete([this] {
            if (isMinigame) LevelFlow::Of(world()).CompleteLevel();
            else LevelFlow::Of(world()).FailLevel();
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
