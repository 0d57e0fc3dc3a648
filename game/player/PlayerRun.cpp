/*
 * Turns a throw into a timed run, giving the player a fresh speed and position on every frame of
 * it. ThrowPlayer sets the clock and the flags in the shared PlayerState, OnUpdate advances them
 * through MovePlayer, and a frame whose speed comes out at 0 passes control to PlayerThrowOutcome.
 * The slope factor is measured after each step on the path, so it acts on the next frame's speed.
 * SetupPlayer or the minigame's handler must have supplied a spline before he can follow a path.
 */
#include "game/player/PlayerRun.h"

#include "engine/anim/TweenSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/core/StaticMath.h"
#include "game/level/FinalMinigame.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowOutcome.h"
#include "game/session/Session.h"
#include "game/track/SegmentRegistry.h"

#include <algorithm>

namespace game {

namespace {

// a / b for the run's ratios; a run of no duration counts as complete rather than dividing
// by zero (authored durations are positive).
float Ratio(float a, float b) { return b > 0.0f ? a / b : 1.0f; }

}  // namespace

void PlayerRun::OnCreate() {
    state_ = GetComponent<PlayerState>();
    player_ = GetComponent<PlayerController>();
    outcome_ = GetComponent<PlayerThrowOutcome>();
    if (engine::ParticleEffect* mud = mudSplatParticle.Get()) mud->object().SetActive(true);

    Listen(GameEvents::OnTerrainChanged, &PlayerRun::HandleTerrainChanged);
    Listen(GameEvents::OnLevelGenerated, &PlayerRun::SetupPlayer);
    Listen(GameEvents::OnFinalMinigameTriggered, &PlayerRun::HandleFinalMinigameTriggered);
}

void PlayerRun::OnUpdate() {
    const PlayerState* state = state_.Get();
    // A knock-back also freezes the run's clock, since only MovePlayer advances it.
    if (!state || state->isKnockback) return;
    MovePlayer();
}

Fsm* PlayerRun::Driver() const {
    const PlayerController* player = player_.Get();
    return player ? player->fsm.Get() : nullptr;
}

// ---------------------------------------------------------------- set-up

void PlayerRun::SetupPlayer(LevelConfig* /*levelConfig*/) {
    PlayerState* state = state_.Get();
    if (!state) return;
    state->splineManager = &world().Service<SegmentRegistry>();
    state->currentSpline = state->splineManager->GetSplineByIndex(0);
    state->percentage = 0.0;
    PositionPlayerOnPath(false);
}

void PlayerRun::PositionPlayerOnPath(bool smoothed) {
    const PlayerState* state = state_.Get();
    engine::Spline* spline = state ? state->currentSpline.Get() : nullptr;
    if (!spline) return;
    engine::SplineSample sample = spline->EvaluateExact(state->percentage);
    if (!smoothed) {
        transform().SetPositionAndRotation(sample.position, sample.rotation);
        return;
    }
    if (Fsm* driver = Driver()) driver->PlayJumpAnimation();
    auto& tweens = world().Service<engine::TweenSystem>();
    // The target is sampled before the tweens start, so percentage and currentSpline must already
    // name the landing place. With the shared 0.1 s delay the turn ends at 0.4 s and the jump at
    // 0.6 s, so he lands already facing along the path.
    tweens.Jump(object(), sample.position, kJumpHeight, 1, kJumpDuration).SetEase(engine::Ease::InSine).SetDelay(kJumpDelay);
    tweens.Rotate(object(), sample.rotation, kJumpTurnDuration).SetEase(engine::Ease::InOutQuad).SetDelay(kJumpDelay);
}

// ---------------------------------------------------------------- the run

void PlayerRun::ThrowPlayer(float normalizedForce) {
    PlayerState* state = state_.Get();
    if (!state) return;
    state->throwInputEnabled = false;
    state->runToResolve = true;
    // With limits of 1 and 3, a bar value of 0.5 gives a run of 2 seconds.
    moveTimer_ = engine::math::Lerp(state->playerConfig.minMaxThrowForce.x, state->playerConfig.minMaxThrowForce.y, normalizedForce);
    moveTimerElapsed_ = 0.0f;
    state->isPlayerMoving = true;
}

// Leaves runToResolve and the clock alone, so stopping him does not count as resolving the throw.
void PlayerRun::StopRun() {
    PlayerState* state = state_.Get();
    if (!state) return;
    state->currentSpeed = 0.0f;
    if (Fsm* driver = Driver()) driver->SetSpeed(0.0f);
    state->isPlayerMoving = false;
}

// A 3 second run resumes with its clock at 2, two thirds along the acceleration curve.
void PlayerRun::RunOutLastSecond() { moveTimerElapsed_ = moveTimer_ - 1.0f; }

void PlayerRun::MovePlayer() {
    PlayerState& state = *state_;
    if (!state.isPlayerMoving) return;
    const float dt = world().time().deltaTime;
    const PlayerState::Data& config = state.playerConfig;
    // Advanced before the curve is read: a curve that starts at 0 would otherwise give speed 0 on
    // the first frame and end the run at once.
    moveTimerElapsed_ += dt;

    float speed;
    if (state.isMinigame) {
        speed = config.minigameWalkSpeed;
    } else {
        // Uses the whole duration, not the elapsed time, so this factor stays constant through a
        // run; the curve alone shapes it over time.
        float base = engine::math::Lerp(config.minMaxSpeed.x, config.minMaxSpeed.y, Ratio(moveTimer_, config.throwTimerFillDuration));
        float shape = config.accelerationCurve.Evaluate(Ratio(moveTimerElapsed_, moveTimer_));
        speed = base * shape * climbSpeedMultiplier_ * terrainTypeMultiplier_;
    }
    // The clamp turns a curve that dips below 0 into exactly 0, which the equality test below
    // relies on.
    state.currentSpeed = std::max(speed, 0.0f);
    if (Fsm* driver = Driver()) driver->SetSpeed(Ratio(state.currentSpeed, config.minMaxSpeed.x));

    // A player in the water is left out because isPlayerMoving must stay true for him to go on
    // sinking after his forward speed is gone. The flag is cleared before the outcome is called,
    // so whatever the outcome sets there stands.
    if (state.currentSpeed == 0.0f && state.throwResult != ThrowResult::inWater) {
        state.isPlayerMoving = false;
        if (PlayerThrowOutcome* outcome = outcome_.Get()) outcome->CheckCorrectThrow();
    }

    // Past the end of the spline (or with no spline left: beyond the last base) he goes
    // straight on along his facing; only a player falling into the water sinks.
    if (state.percentage >= 1.0 || !state.currentSpline) {
        engine::Vec3 step = transform().forward() * (state.currentSpeed * dt);
        if (state.throwResult == ThrowResult::inWater) step.y -= kSinkSpeed * dt;
        transform().Translate(step);
    } else {
        MovePlayerOnPath();
    }
    UpdateCurrentTerrainTypeParticle();
}

void PlayerRun::MovePlayerOnPath() {
    PlayerState& state = *state_;
    const double distance = static_cast<double>(state.currentSpeed) * world().time().deltaTime;
    // Distance beyond the end is dropped for this frame; the exact 1.0 left by the clamp sends the
    // next frame to the straight-ahead branch.
    state.percentage = std::clamp(state.currentSpline->Travel(state.percentage, distance), 0.0, 1.0);
    PositionPlayerOnPath(false);
    UpdateClimbSpeedMultiplier();
}

void PlayerRun::UpdateClimbSpeedMultiplier() {
    const GameDesignAsset* design = world().Service<Session>().design();
    if (!design) return;
    const engine::Transform& t = transform();
    // Positive when pitched nose-up (climbing), negative nose-down.
    float angle = engine::math::SignedAngle(t.up(), engine::math::kUp, t.right());
    float c = design->climbSpeedMultiplier;
    // With c at 0.5, a climb of 10 degrees or more gives 0.5, level ground 1.0 and a descent of 10
    // degrees or more 1.5.
    climbSpeedMultiplier_ = StaticMath::RemapClamped(angle, kSteepSlope, -kSteepSlope, c, c + 1.0f);
}

// ---------------------------------------------------------------- the ground

void PlayerRun::UpdateCurrentTerrainTypeParticle() {
    const PlayerState* state = state_.Get();
    if (!state || state->currentTerrainType != TerrainType::mud) return;
    engine::ParticleEffect* mud = mudSplatParticle.Get();
    if (!mud) return;
    if (state->currentSpeed > 0.0f) {
        // Reached on every moving frame in mud, so Play is called only when the effect is not
        // already running.
        if (!mud->isPlaying()) mud->Play();
    } else {
        mud->Stop();
    }
}

void PlayerRun::HandleTerrainChanged(TerrainType terrainType, bool enable) {
    PlayerState* state = state_.Get();
    if (!state) return;
    Fsm* driver = Driver();
    if (enable) {
        if (driver && terrainType == TerrainType::ice) driver->SetSlideAnimation(true);
        if (driver && terrainType == TerrainType::mud) driver->SetMudWalkAnimation(true);
        const Session& session = world().Service<Session>();
        terrainTypeMultiplier_ = session.design() ? session.TerrainSpeedMultiplier(terrainType) : 1.0f;
        state->currentTerrainType = terrainType;
    } else {
        if (driver && terrainType == TerrainType::ice) driver->SetSlideAnimation(false);
        if (driver && terrainType == TerrainType::mud) driver->SetMudWalkAnimation(false);
        terrainTypeMultiplier_ = 1.0f;
        state->currentTerrainType = TerrainType::normal;
    }
}

// ---------------------------------------------------------------- the minigame's walk

void PlayerRun::HandleFinalMinigameTriggered(FinalMinigame* finalMinigame) {
    PlayerState* state = state_.Get();
    if (!state) return;
    state->isMinigame = true;
    state->currentSpline = finalMinigame ? finalMinigame->minigamePath.Get() : nullptr;
    // The old percentage was measured on another spline, so it is replaced before he is placed.
    // Without a path he stays where he is, and a move under way goes straight on.
    if (engine::Spline* spline = state->currentSpline.Get()) state->percentage = spline->Project(transform().position());
    PositionPlayerOnPath(false);
}

}  // namespace game
