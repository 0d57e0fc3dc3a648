/*
 * Resolves the player's contacts with enemies and hazards and carries out what follows: a won
 * punch, a knock-back, a knock-out or the boss fight. The level changes at contact, while
 * animations and tweens run in sequences that look their handles up again after a wait. Knock-back
 * and knock-out both switch the hit box off first; the knock-back switches it on again when its
 * tween ends, the knock-out does not. A hazard hit leaves its distance in hazardKnockback_ for the
 * knock-back to use up. The level ends through LevelFlow, after the knock-out's jump or the boss
 * fight's last step.
 */
#include "game/player/PlayerFight.h"

#include "engine/anim/TweenSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/level/HazardController.h"
#include "game/level/HazardReach.h"
#include "game/level/HazardRegistry.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerRun.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowOutcome.h"

namespace game {

void PlayerFight::OnCreate() {
    state_ = GetComponent<PlayerState>();
    player_ = GetComponent<PlayerController>();
    run_ = GetComponent<PlayerRun>();
    outcome_ = GetComponent<PlayerThrowOutcome>();
    hitbox_ = GetComponentInChildren<Hitbox>();

    Listen(GameEvents::OnEnemyGetHit, &PlayerFight::AttackEnemy);
    Listen(GameEvents::OnHazardGetHit, &PlayerFight::HandleHazardGetHit);
}

// Destroying the player in the middle of slow motion would otherwise leave the world's time
// scaled.
void PlayerFight::OnDestroy() { SetSlowMotion(false); }

Fsm* PlayerFight::Driver() const {
    const PlayerController* player = player_.Get();
    return player ? player->fsm.Get() : nullptr;
}

// ---------------------------------------------------------------- the contact

void PlayerFight::AttackEnemy(EnemyController* enemy) {
    PlayerState* state = state_.Get();
    PlayerController* player = player_.Get();
    if (!enemy || !state || !player) return;
    const PlayerState::Data& config = state->playerConfig;
    const bool isBoss = enemy->GetComponent<BossController>() != nullptr;
    const int32_t before = player->Level();
    state->hittedEnemies.emplace_back(enemy);
    // Only a strictly lower level loses: at 5 against 8 he is hit, at 5 against 5 he wins and goes
    // to 10, or to 6 in the minigame. A boss is beaten whatever the levels.
    if (!isBoss && before < enemy->Level()) {
        PlayerGetHit(config.punchHitDelay, config.strongerEnemyDamage);
        if (!config.instantGameover) enemy->ReceiveKnockback(Fsm::PunchDir::frontal, config.punchForce, config.punchHitDelay);
    } else if (!isBoss) {
        Fsm* driver = Driver();
        const Fsm::PunchDir side = driver ? driver->Punch() : Fsm::PunchDir::right;
        enemy->ReceiveKnockback(side, config.punchForce, config.punchHitDelay);
        player->SetLevel(state->isMinigame ? PlayerController::LevelAfterGate(GateType::adder, before, 1)
                                           : PlayerController::LevelAfterGate(GateType::adder, before, enemy->Level()));
        player->UpdatePlayerLevel(player->Level(), config.punchHitDelay, before);
    } else {
        StartSequence(BossFight(enemy));
        if (PlayerRun* run = run_.Get()) run->StopRun();
        // Raised at the contact; BossFight completes the level only after its jump, slow motion
        // and turn.
        GameEvents::OnFinalBossDefeated.Raise();
    }
}

void PlayerFight::PlayerGetHit(float animationDelay, int32_t damage) {
    const PlayerState* state = state_.Get();
    PlayerController* player = player_.Get();
    if (!state || !player) return;
    const int32_t before = player->Level();
    if (state->isMinigame) {
        KnockOut(animationDelay);
        // Equal old and new levels give a difference of 0: the label is refreshed but no floating
        // text appears.
        player->UpdatePlayerLevel(before, animationDelay, before);
        return;
    }
    if (damage >= 1 && state->playerConfig.instantGameover) {
        player->SetLevel(0);
    } else {
        player->SetLevel(PlayerController::LevelAfterGate(GateType::subtractor, before, -damage));
        // Level 5 with damage 9 computes -4 and is stored as 0; unless level zero ends the game he
        // is put back to 1, and the display shows -4. With damage 3 he simply keeps 2.
        if (player->Level() == 0) player->SetLevel(state->playerConfig.isLevelZeroGameover ? 0 : 1);
    }
    if (player->Level() >= 1) StartSequence(ReceiveKnockbackCo(animationDelay));
    else KnockOut(animationDelay);
    player->UpdatePlayerLevel(player->Level(), animationDelay, before);
}

void PlayerFight::HandleHazardGetHit() {
    // Back along the path until no hazard reaches him: a hit while he waits is never repeated.
    const PlayerState* state = state_.Get();
    engine::Spline* spline = state ? state->currentSpline.Get() : nullptr;
    const Hitbox* box = hitbox_.Get();
    const engine::BoxCollider* collider = box ? box->GetComponent<engine::BoxCollider>() : nullptr;
    // Not in the air over the water: a run already lost falls on wherever it is knocked.
    if (spline && collider && !state->isMinigame && state->throwResult != ThrowResult::inWater) {
        std::vector<const std::vector<Bounds3>*> reaches;
        for (HazardController* hazard : world().Service<HazardRegistry>().hazards()) reaches.push_back(&hazard->Reach());
        // Taking his position away leaves the box relative to his root at its present size, ready
        // to be tried at other points of the path.
        const Bounds3 body = HazardReach::Moved(HazardReach::BoundsOf(*collider, collider->transform().localToWorld()),
                                                -transform().position());
        const double percent = spline->Project(transform().position());
        const double back = HazardReach::ClearDistanceBack(*spline, percent, body, reaches, kKnockbackDistance);
        // The projection is used as a fraction of the spline: at 0.25 of a 40-unit segment the
        // fallback is 10 units, exactly back to the start.
        hazardKnockback_ = back > 0.0 ? back : percent * spline->Length();  // no clear point: the segment's start
    }
    // Damage 0 takes nothing off the level. The distance must be set by now, since with no delay
    // the knock-back may read it within this call.
    PlayerGetHit(0.0f, 0);
}

void PlayerFight::SetHitboxActive(bool active) {
    Hitbox* box = hitbox_.Get();
    if (!box) return;
    // Switching the hit box off ends its contacts without exit reports: a terrain patch he
    // stands in is left here, and entered afresh if he is still inside it when it comes on.
    const PlayerState* state = state_.Get();
    if (!active && state && state->currentTerrainType != TerrainType::normal)
        if (PlayerRun* run = run_.Get()) run->HandleTerrainChanged(state->currentTerrainType, false);
    box->object().SetActive(active);
}

// ---------------------------------------------------------------- the knock-back

engine::Sequence PlayerFight::ReceiveKnockbackCo(float delay) {
    // Off before the wait, so that no further contact is made between the hit and the knock-back.
    SetHitboxActive(false);
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (Fsm* driver = Driver()) driver->PlayerGetHitAnimation();
    if (PlayerState* state = state_.Get()) {
        state->isPlayerMoving = false;
        state->currentSpeed = 0.0f;
        state->isKnockback = true;
    }
    // Used for an enemy's hit, and when no path distance was found: straight back from where he
    // faces.
    engine::Vec3 back = transform().position() - transform().forward() * kKnockbackDistance;
    const PlayerState* placed = state_.Get();
    if (engine::Spline* spline = placed ? placed->currentSpline.Get() : nullptr; spline && hazardKnockback_ > 0.0) {
        const double from = spline->Project(transform().position());
        // Travelling along the spline keeps him on the path where it bends; the straight line
        // could leave it.
        back = spline->EvaluateExact(spline->Travel(from, hazardKnockback_, engine::TravelDirection::Backward)).position;
    }
    // Cleared so that a later enemy hit does not reuse a hazard's distance.
    hazardKnockback_ = 0.0;
    // The tween goes with his object, and this part with it, so the callback never outlives it.
    world()
        .Service<engine::TweenSystem>()
        .Move(object(), back, kKnockbackDuration)
        .SetEase(engine::Ease::InOutSine)
        .OnComplete([this] { ResetKnockback(); });
}

void PlayerFight::ResetKnockback() {
    PlayerState* state = state_.Get();
    if (!state) return;
    // The tween moved him without touching percentage, so progress is measured again from where he
    // stands before the throw is checked.
    if (engine::Spline* spline = state->currentSpline.Get()) state->percentage = spline->Project(transform().position());
    SetHitboxActive(true);
    state->isKnockback = false;
    // A knock-back ends a run where he stands. With none under way there is nothing to
    // resolve: he waits where it put him, and a reset already waiting for it goes on.
    if (state->runToResolve)
        if (PlayerThrowOutcome* outcome = outcome_.Get()) outcome->CheckCorrectThrow();
}

// ---------------------------------------------------------------- the knock-out

void PlayerFight::KnockOut(float delay) { StartSequence(PlayerKO_Co(delay)); }

engine::Sequence PlayerFight::PlayerKO_Co(float delay) {
    SetHitboxActive(false);
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (PlayerState* state = state_.Get()) {
        state->isKnockback = true;  // never cleared again: the level ends with this jump
        state->isPlayerMoving = false;
    }
    if (PlayerController* player = player_.Get()) player->HideLevelText();
    if (Fsm* driver = Driver()) driver->PlayerKOAnimation();
    const engine::Vec3 back = transform().position() - transform().forward() * kKnockOutJumpBack;
    // The tween goes with his object, and this part with it, so the callback never outlives it.
    world()
        .Service<engine::TweenSystem>()
        .Jump(object(), back, kKnockOutJumpHeight, 1, kKnockOutJumpDuration)
        .OnComplete([this] {
            const PlayerState* state = state_.Get();
            // A knock-out in the minigame counts as its end, not as a loss.
            if (state && state->isMinigame) LevelFlow::Of(world()).CompleteLevel();
            else LevelFlow::Of(world()).FailLevel();
        });
}

// ---------------------------------------------------------------- the boss

void PlayerFight::SetSlowMotion(bool on) {
    // Without a change the time scale is left alone, so switching off twice never overwrites a
    // scale set elsewhere.
    if (on == slowMotion_) return;
    slowMotion_ = on;
    world().time().timeScale = on ? kSlowMotionScale : 1.0f;
}

engine::Sequence PlayerFight::BossFight(EnemyController* enemy) {
    // The boss may be destroyed during the waits, so past the first one he is reached only through
    // this handle.
    engine::Handle<EnemyController> boss(enemy);
    // However the fight ends (run through, or stopped with its owner), time runs at 1 again.
    struct SlowMotionEnd {
        PlayerFight* fight;
        // Guards the raw pointer: if this part is gone when the frame is destroyed, the destructor
        // does nothing.
        engine::Handle<PlayerFight> alive;
        ~SlowMotionEnd() {
            if (alive) fight->SetSlowMotion(false);
        }
    } slowMotionEnd{this, engine::Handle<PlayerFight>(this)};

    if (PlayerState* state = state_.Get()) state->isPlayerMoving = false;
    const engine::Vec3 landing = enemy->transform().position() - transform().forward() * kBossJumpBack;
    world().Service<engine::TweenSystem>().Jump(object(), landing, kBossJumpHeight, 1, kBossJumpDuration).SetEase(engine::Ease::InSine);
    if (Fsm* driver = Driver()) driver->FinalPunch();
    co_await engine::Wait(kBossPunchWait);

    SetSlowMotion(true);
    // Counted in real seconds, since a scaled wait would stretch: at a scale of 0.5, one second
    // would last two.
    co_await engine::WaitReal(kSlowMotionRealSeconds);
    SetSlowMotion(false);

    {
        EnemyController* e = boss.Get();
        const PlayerState* state = state_.Get();
        if (e && state) {
            // A copy, so the extra lift stays out of the shared configuration.
            engine::Vec3 force = state->playerConfig.punchForce;
            force.y += kBossExtraLift;
            e->ReceiveKnockback(Fsm::PunchDir::right, force, kBossKnockbackDelay);
        }
    }
    // Matches the delay handed to the boss, so the turn begins as he is thrown; it runs even if he
    // is gone.
    co_await engine::Wait(kBossKnockbackDelay);

    world().Service<engine::TweenSystem>().RotateBy(object(), engine::math::kUp, kVictoryTurnDegrees, kVictoryTurnDuration);
    co_await engine::Wait(kVictoryTurnDuration);

    if (Fsm* driver = Driver()) driver->PlayVictoryAnimation();
    LevelFlow::Of(world()).CompleteLevel();
}

}  // namespace game
