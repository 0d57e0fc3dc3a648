// PlayerController: the player — throw input, the run along the current path segment, and
// the outcome of every throw (base, path or water) with the timed position reset.
//
// The throw: while the pointer is held the bar (normalizedThrowForce) rises from 0 to 1 in
// throwTimerFillDuration seconds, falls back in the same time and so on; OnThrowBarUpdate
// reports it every held frame. Releasing throws: the run lasts
// lerp(minMaxThrowForce.x, .y, bar) seconds at the speed
//     lerp(minMaxSpeed.x, .y, moveTimer / throwTimerFillDuration)        (clamped)
//   × accelerationCurve(moveTimerElapsed / moveTimer)                     (not clamped)
//   × climbSpeedMultiplier (the slope, c .. c + 1) × terrainTypeMultiplier,
// travelling along currentSpline by arc length; past the spline's end he goes straight on
// along his facing. The run stops on the first frame the speed is 0 or below (unless he is
// already falling into the water) and CheckCorrectThrow resolves it:
//   onBase  — he stopped inside the next base: the segment loses a hit point, 0.2 s later he
//             jumps to the start of the next segment, input returns 1.1 s after the jump;
//   onPath  — he stopped short: the segment loses a hit point, input returns 0.2 s later
//             where he stands (unless the segment collapsed: he falls and the level fails
//             when he reaches the water);
//   inWater — he ran out of the base on the far side: he sinks at 2 units/s, the water
//             reports him (OnPlayerHitWater), 0.5 s later the run is resolved and 0.2 s after
//             that he stands at the segment's start with the level of the last base and the
//             segment whole.
// Every reset ends by enabling input and raising OnPlayerPositionResetted.
//
// The level: gates (OnGateTriggered) and a ring target's bonus at a base change it at once;
// its display — a floating "+N"/"-N", the label, the skin colour band and, through
// OnPlayerUpdateLevel, the body's growth — follows after the change's delay. A level of 0
// knocks him out and fails the level.
//
// Fights (OnEnemyGetHit): an enemy of his level or below is punched away (alternating
// sides) and its level is added to his (one level in the final minigame); a stronger one
// hits him for strongerEnemyDamage levels and is pushed away frontally (not with
// instantGameover); the boss, whatever his level, starts the boss fight. A hit (or a hazard,
// OnHazardGetHit, which costs no level) knocks him 0.7 units back over 0.5 s with his hit
// box off, then the run is resolved where he stands; a hit that leaves him at level 0 knocks
// him out. Effects land punchHitDelay scaled seconds after the contact. In the final
// minigame (OnFinalMinigameTriggered) he walks its path at minigameWalkSpeed without input,
// and any hit knocks him out, which completes the level. The boss fight: a jump onto the
// boss and the final punch, 0.4 real seconds of slow motion (time scale 0.2, set back to 1
// however the fight ends, a destroyed player included), the boss knocked away, a half turn,
// the victory, and the level is completed. Enemies met since the last base
// (hittedEnemies) come back when he falls into the water.
//
// Lifecycle: OnCreate takes a copy of the design's tuning record (the design never changes
// at run time), finds the hit box and subscribes the handlers for its life.
// OnStart raises OnThrowBarUpdate(0) and, on saved level 0, starts the tutorial. The set-up
// on OnLevelGenerated places him at the start of segment 0.
// Collaborators found once: the SplinesManager instance (at set-up), the Hitbox and the muscle
// driver on his object or below (creation), the Fsm (first frame, CharacterController), the
// RigidBody on his root (only ever turned non-kinematic, when the path under him collapses).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleEffect.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "engine/spline/Spline.h"
#include "game/character/CharacterController.h"
#include "game/core/GameEnums.h"
#include "game/core/Hitbox.h"
#include "game/core/PlayerControllerData.h"
#include "game/player/PlayerState.h"

#include <cstdint>
#include <vector>

namespace game {

class CircularMultiplierController;
class EnemyController;
class FinalMinigame;
class LevelConfig;
class PlayerMuscleControllerBase;
class PlayerRun;
class PlayerThrowOutcome;
class SplinesManager;

class PlayerController : public CharacterController {
public:
    using Data = PlayerControllerData;
    using ThrowResult = game::ThrowResult;

    // ---- fields (defaults as the game starts each level) ----
    engine::Handle<Hitbox> hitbox;                            // on his object or below
    engine::Handle<PlayerMuscleControllerBase> muscleController;  // on his object or below
    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerRun> run_;
    engine::Handle<PlayerThrowOutcome> outcome_;

    // ---- the level's looks (authored) ----
    engine::ObjectHandle levelUpParticle;      // the level-up effect, shown on gains
    engine::TemplateRef levelAddedTextPrefab;       // floating "+N", copied on a level gain
    engine::TemplateRef levelSubtractedTextPrefab;  // floating "-N", copied on a level loss

    // ---- lifecycle ----
    void OnCreate() override;
    void OnDestroy() override;

    // ---- set-up and the run ----

    // ---- the outcome ----
    void ResetPlayer(int32_t lastLevel);

    // ---- fights ----
    void AttackEnemy(EnemyController* enemy);
    // A hit of `damage` levels whose effects land after `animationDelay` scaled seconds.
    void PlayerGetHit(float animationDelay, int32_t damage);
    void HandleHazardGetHit();
    engine::Sequence ReceiveKnockbackCo(float delay);
    // The end of the knock-back move: back on the spline where he stands, hit box on, the
    // run resolved (CheckCorrectThrow).
    void ResetKnockback();
    engine::Sequence BossFight(EnemyController* enemy);

    // ---- the level ----
    // OnGateTriggered (and a ring target's bonus at a base, as an adder): the level changes
    // at once by LevelAfterGate; a gain type plays the level-up effect; a level of 0 knocks
    // him out; the display follows at once.
    void HandleGateTriggered(GateType gateType, int32_t gateValue);
    // The level after a gate of `gateType` carrying `gateValue` meets level `level`:
    //   adder, subtractor  level + value (a subtractor carries a negative value)
    //   multiplier         level × value
    //   divider            level ÷ value in single precision, rounded up; a divider of 0
    //                      has no result and leaves the level as it is
    //   anything else      level
    // Results beyond the 32-bit range saturate at its ends (negatives are the caller's to
    // clamp: Level never stores them).
    static int32_t LevelAfterGate(GateType gateType, int32_t level, int32_t gateValue);
    // The delayed display of a level change, with the levels captured when it happened:
    // after `delay` scaled seconds (none when 0 or less: all of it in this call) the
    // floating difference, the label and skin colour (UpdateVisbileLevel, not a set-up), then
    // OnPlayerUpdateLevel(newPlayerLevel).
    engine::Sequence UpdatePlayerLevelWithDelay(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel);
    // Copies the "+N" (difference of 1 or more) or "-N" floating text beside the level label,
    // as a child of his root; it rises 0.1 units in 0.5 s and is destroyed.
    void SpawnLevelsAddedText(int32_t levelsDifference);
    // The knock-out: the hit box goes off at once; after `delay` he stops for good, the label
    // hides, the KO animation plays and he jumps 0.7 units back in 0.8 s; then the level
    // fails (completes in the final minigame).
    engine::Sequence PlayerKO_Co(float delay);
    // The label, then the skin colour by level band: a change of band during play shows the
    // level-up effect (only while the design's playerDynamicSkinColor is on).
    void UpdateVisbileLevel(int32_t level, bool isSetup) override;

    static void Describe(engine::TypeBuilder<PlayerController>& t) {
        DescribeBase(t);
        t.Field("levelUpParticle", &PlayerController::levelUpParticle)
            .Field("levelAddedTextPrefab", &PlayerController::levelAddedTextPrefab)
            .Field("levelSubtractedTextPrefab", &PlayerController::levelSubtractedTextPrefab);
    }

    // Tuning of the outcome, in scaled seconds and world units.
    // The floating level difference: starts this far above the label, rises this much.
    static constexpr float kFloatingTextLift = 0.1f;
    static constexpr float kFloatingTextRise = 0.1f;
    static constexpr float kFloatingTextDuration = 0.5f;
    // The knock-back: this far back along his facing, over this long.
    static constexpr float kKnockbackDistance = 0.7f;
    static constexpr float kKnockbackDuration = 0.5f;
    // The boss fight (scaled seconds unless marked real).
    static constexpr float kBossJumpBack = 0.3f;       // lands this far short of the boss
    static constexpr float kBossJumpHeight = 0.8f;
    static constexpr float kBossJumpDuration = 0.7f;
    static constexpr float kBossPunchWait = 0.3f;
    static constexpr float kSlowMotionScale = 0.2f;
    static constexpr float kSlowMotionRealSeconds = 0.4f;
    static constexpr float kBossKnockbackDelay = 0.2f;
    static constexpr float kBossExtraLift = 2.0f;       // added to punchForce.y for the boss
    static constexpr float kVictoryTurnDegrees = -180.0f;
    static constexpr float kVictoryTurnDuration = 0.8f;
    // The level label's local height, at no growth and at full growth.
    static constexpr float kLabelHeightAtNoGrowth = 0.43f;
    static constexpr float kLabelHeightAtFullGrowth = 0.5f;
    // The knock-out's jump back.
    static constexpr float kKnockOutJumpBack = 0.7f;
    static constexpr float kKnockOutJumpHeight = 0.1f;
    static constexpr float kKnockOutJumpDuration = 0.8f;

protected:
    void UpdateLevelText(int32_t level) override;
    // The base's turn and scale, then the label's height: lerp(kLabelHeightAtNoGrowth,
    // kLabelHeightAtFullGrowth) by the muscle driver's growth.
    void UpdateLevelTextTransform() override;

private:
    // The hit box on or off; off also leaves the terrain patch he is in.
    void SetHitboxActive(bool active);
    // Slow motion of the boss fight; SetSlowMotion(false) restores time scale 1 (only if
    // this player set it).
    void SetSlowMotion(bool on);
    bool slowMotion_ = false;
    // Shows the level-up effect: activates its object, or replays it when already shown.
    void PlayLevelUpParticle();
};


}  // namespace game

