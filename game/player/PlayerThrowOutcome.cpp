#include "game/player/PlayerThrowOutcome.h"

#include "engine/physics/RigidBody.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/level/CircularMultiplierController.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/flow/LevelFlow.h"
#include "game/track/SegmentRegistry.h"

namespace game {

void PlayerThrowOutcome::OnCreate() {
    state_ = GetComponent<PlayerState>();
    player_ = GetComponent<PlayerController>();
    run_ = GetComponent<PlayerRun>();

    Listen(GameEvents::OnPlayerHitWater, &PlayerThrowOutcome::HandlePlayerHitWater);
    Listen(GameEvents::OnPathSegmentCollapse, &PlayerThrowOutcome::HandlePathSegmentCollapse);
    Listen(GameEvents::OnCircularMultiplierTriggered, &PlayerThrowOutcome::HandleCircularMultiplierTriggered);
}

Fsm* PlayerThrowOutcome::Driver() const {
    const PlayerController* player = player_.Get();
    return player ? player->fsm.Get() : nullptr;
}

CircularMultiplierController* PlayerThrowOutcome::triggeredCircularMultiplierController() const {
    return triggeredCircularMultiplierController_.Get();
}

// ---------------------------------------------------------------- the bases

void PlayerThrowOutcome::HandleCylinderEnter(engine::Object& cylinder) {
    // The base he set out from is no target: his hit box, switched back on there after a
    // knock-back, enters it afresh (switching off reported no exit), and a knock-back can push
    // him back into it. Taking it for the target would end the next run in the water (he runs
    // out of it) or count a landing he never made.
    if (startCylinderTriggered_.Get() == &cylinder) return;
    if (startCylinderTriggered_) targetCylinderTriggered_ = cylinder.handle();
    else startCylinderTriggered_ = cylinder.handle();
}

void PlayerThrowOutcome::HandleCylinderExit() {
    PlayerState* state = state_.Get();
    if (!state || state->isMinigame || !targetCylinderTriggered_) return;
    if (state->isKnockback) {
        targetCylinderTriggered_.Reset();
        return;
    }
    // He ran through the base and out on the far side.
    state->throwResult = ThrowResult::inWater;
    if (Fsm* driver = Driver()) driver->SetFallingAnimation(true);
    if (PlayerController* player = player_.Get()) player->HideLevelText();
    targetCylinderTriggered_.Reset();
    if (PlayerRun* run = run_.Get()) run->RunOutLastSecond();
}

// ---------------------------------------------------------------- the resolution

void PlayerThrowOutcome::CheckCorrectThrow() {
    PlayerState* state = state_.Get();
    if (!state || state->isMinigame) return;
    state->runToResolve = false;
    if (targetCylinderTriggered_) {
        state->throwResult = ThrowResult::onBase;
        startCylinderTriggered_ = targetCylinderTriggered_;
        targetCylinderTriggered_.Reset();
        // A ring target's bonus counts as an adder; a bonus of 0 (or below) adds nothing but
        // still uses the target up.
        if (CircularMultiplierController* rings = triggeredCircularMultiplierController_.Get()) {
            const int32_t bonus = rings->lastTriggeredMultiplierValue;
            if (bonus >= 1)
                if (PlayerController* player = player_.Get()) player->HandleGateTriggered(GateType::adder, bonus);
            rings->SetActiveMultipliersText(false);
            triggeredCircularMultiplierController_.Reset();
        }
    } else if (state->throwResult != ThrowResult::inWater) {
        state->throwResult = ThrowResult::onPath;
    }
    // Reaching a base costs the segment just completed a hit point too. A collapse reaches
    // HandlePathSegmentCollapse before this call returns.
    if (state->throwResult != ThrowResult::inWater)
        if (SegmentRegistry* splines = state->splineManager) splines->ScaleShatterByIndex(state->currentSplineIndex);
    StartSequence(ResetPlayerPos());
}

bool PlayerThrowOutcome::IsKnockedBack() const {
    const PlayerState* state = state_.Get();
    return state && state->isKnockback;
}

engine::Sequence PlayerThrowOutcome::ResetPlayerPos() {
    if (IsKnockedBack()) co_await engine::WaitUntil([this] { return !IsKnockedBack(); });
    co_await engine::Wait(kResetDelay);
    // Collaborators are looked up again after every wait: none is held across frames.
    PlayerState* state = state_.Get();
    if (!state) co_return;

    GameEvents::OnThrowBarUpdate.Raise(0.0f);
    if (Fsm* driver = Driver()) driver->SetFallingAnimation(false);
    SegmentRegistry* splines = state->splineManager;
    PlayerController* player = player_.Get();
    PlayerRun* run = run_.Get();

    switch (state->throwResult) {
        case ThrowResult::inWater:
            startCylinderTriggered_.Reset();
            if (splines) splines->ResetShatterByIndex(state->currentSplineIndex);
            if (player) player->ResetPlayer(lastPlayerLevel_);
            for (auto& enemy : state->hittedEnemies)
                if (EnemyController* e = enemy.Get()) e->RespawnEnemy();
            state->percentage = 0.0;
            if (run) run->PositionPlayerOnPath(false);
            if (CircularMultiplierController* rings = triggeredCircularMultiplierController_.Get()) {
                rings->triggered = false;
                rings->SetActiveMultipliersText(true);
                triggeredCircularMultiplierController_.Reset();
            }
            if (!splines || !splines->IsPathCollapsedByIndex(state->currentSplineIndex)) {
                state->throwResult = ThrowResult::ND;
                state->throwInputEnabled = true;
            }
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::onBase:
            if (player) lastPlayerLevel_ = player->Level();
            state->hittedEnemies.clear();
            state->currentSplineIndex += 1;
            state->currentSpline = splines ? splines->GetSplineByIndex(state->currentSplineIndex) : nullptr;
            state->percentage = 0.0;
            if (run) run->PositionPlayerOnPath(true);
            co_await engine::Wait(kJumpSettleTime);
            if (PlayerState* settled = state_.Get()) {
                settled->throwResult = ThrowResult::ND;
                settled->throwInputEnabled = true;
            }
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::onPath:
            // A collapsed segment: he is falling and the water will fail the level.
            if (splines && splines->IsPathCollapsedByIndex(state->currentSplineIndex)) co_return;
            state->throwResult = ThrowResult::ND;
            state->throwInputEnabled = true;
            GameEvents::OnPlayerPositionResetted.Raise();
            break;

        case ThrowResult::ND:
            // A second reset after one that already finished.
            state->throwInputEnabled = true;
            GameEvents::OnPlayerPositionResetted.Raise();
            break;
    }
}

// ---------------------------------------------------------------- the water and a collapse

void PlayerThrowOutcome::HandlePlayerHitWater(float waterYPos) { StartSequence(PlayerHitWaterCo(waterYPos)); }

engine::Sequence PlayerThrowOutcome::PlayerHitWaterCo(float waterYPos) {
    if (const engine::Object* splash = waterSplashParticle.get()) {
        engine::Vec3 p = transform().position();
        engine::Vec3 f = transform().forward();
        engine::Vec3 at{p.x + kSplashAhead * f.x, waterYPos - kSplashDepth, p.z + kSplashAhead * f.z};
        world().Instantiate(*splash, at, splash->transform().rotation());
    }
    const PlayerState* state = state_.Get();
    if (state && state->throwResult == ThrowResult::onPath) {
        // Falling from a collapsed segment.
        if (PlayerRun* run = run_.Get()) run->StopRun();
        LevelFlow::Of(world()).FailLevel();
        co_return;
    }
    co_await engine::Wait(kWaterResolveDelay);
    if (PlayerRun* run = run_.Get()) run->StopRun();
    CheckCorrectThrow();
}

void PlayerThrowOutcome::HandlePathSegmentCollapse() {
    const PlayerState* state = state_.Get();
    if (!state) return;
    if (state->throwResult == ThrowResult::inWater) {
        LevelFlow::Of(world()).FailLevel();
    } else if (state->throwResult == ThrowResult::onPath) {
        // Gravity takes him down through the broken path.
        if (engine::RigidBody* body = GetComponent<engine::RigidBody>()) body->isKinematic = false;
        if (Fsm* driver = Driver()) driver->SetFallingAnimation(true);
    }
}

void PlayerThrowOutcome::HandleCircularMultiplierTriggered(CircularMultiplierController* circularMultiplier) {
    triggeredCircularMultiplierController_ = circularMultiplier;
}

}  // namespace game
