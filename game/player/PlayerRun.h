// PlayerRun: the run along the current path segment, the ground under him, and the final
// minigame's walk.
//
// ThrowPlayer(bar) starts a run of lerp(minMaxThrowForce.x, .y, bar) seconds (input goes off
// until the outcome gives it back). Every frame of a run, unless he is knocked back, the speed is
//     lerp(minMaxSpeed.x, .y, moveTimer / throwTimerFillDuration)        (clamped)
//   × accelerationCurve(moveTimerElapsed / moveTimer)                     (not clamped)
//   × climbSpeedMultiplier (the slope, c .. c + 1) × terrainTypeMultiplier
// (in the minigame: minigameWalkSpeed), never below 0; he travels along currentSpline by arc
// length at that speed, and past the spline's end (or with none left) straight on along his
// facing, sinking at kSinkSpeed on the way into the water. The run stops on the first frame
// the speed is 0 (unless he is already falling into the water) and PlayerThrowOutcome
// resolves it (CheckCorrectThrow) in that frame, before he moves.
// Terrain (OnTerrainChanged): entering a patch sets its speed factor and animation (ice
// slides, mud walks and splashes while he moves); leaving any patch is normal ground again.
// The minigame (OnFinalMinigameTriggered): the minigame's path becomes his spline, projected
// from where he stands; he walks it without input (PlayerThrowBar) and no stop is resolved.
//
// Lifecycle: OnCreate finds the state record, his PlayerController (its Fsm, found on the
// first frame, is the animation driver) and the outcome on his object, switches the mud
// effect's object on and subscribes the three handlers for its life. OnLevelGenerated
// places him at the start of segment 0 of the world's SegmentRegistry.
// Authored: mudSplatParticle.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/GameEnums.h"

namespace game {

class FinalMinigame;
class Fsm;
class LevelConfig;
class PlayerController;
class PlayerState;
class PlayerThrowOutcome;

class PlayerRun : public engine::Component {
public:
    engine::Handle<engine::ParticleEffect> mudSplatParticle;  // authored

    void OnCreate() override;
    void OnUpdate() override;

    // OnLevelGenerated: segment 0 of the world's SegmentRegistry, at its start.
    void SetupPlayer(LevelConfig* levelConfig);
    // Places him on currentSpline at percentage: at once, or (smoothed) with the jump
    // animation, a 0.5 s jump after 0.1 s and a 0.3 s turn. Nothing without a spline.
    void PositionPlayerOnPath(bool smoothed);
    // The release: a run whose duration the bar's value (0..1) picks.
    void ThrowPlayer(float normalizedForce);
    // Speed 0, the animator told so, the run over.
    void StopRun();
    // He ran out of a base into the water: the run's clock jumps to one second before its
    // end, so the speed follows the acceleration curve's last second while he sinks.
    void RunOutLastSecond();
    void UpdateClimbSpeedMultiplier();
    void UpdateCurrentTerrainTypeParticle();
    void HandleTerrainChanged(TerrainType terrainType, bool enable);
    void HandleFinalMinigameTriggered(FinalMinigame* finalMinigame);

    // The run's duration and the scaled seconds since the throw.
    float moveTimer() const { return moveTimer_; }
    float moveTimerElapsed() const { return moveTimerElapsed_; }
    // The speed factors of the ground he is on and of the slope.
    float terrainTypeMultiplier() const { return terrainTypeMultiplier_; }
    float climbSpeedMultiplier() const { return climbSpeedMultiplier_; }

    static void Describe(engine::TypeBuilder<PlayerRun>& t) { t.Field("mudSplatParticle", &PlayerRun::mudSplatParticle); }

    static constexpr float kSinkSpeed = 2.0f;  // falling into the water, units per second
    // The smoothed placement (a jump onto the next segment).
    static constexpr float kJumpHeight = 0.1f;
    static constexpr float kJumpDuration = 0.5f;
    static constexpr float kJumpTurnDuration = 0.3f;
    static constexpr float kJumpDelay = 0.1f;
    // Degrees of pitch at which the slope factor reaches its ends (c uphill, c + 1 downhill).
    static constexpr float kSteepSlope = 10.0f;

private:
    void MovePlayer();
    void MovePlayerOnPath();
    Fsm* Driver() const;

    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerController> player_;
    engine::Handle<PlayerThrowOutcome> outcome_;
    float moveTimerElapsed_ = 0.0f;  // scaled seconds since the throw
    float moveTimer_ = 0.0f;         // the run's duration, seconds
    float terrainTypeMultiplier_ = 1.0f;
    float climbSpeedMultiplier_ = 1.0f;
};

}  // namespace game
