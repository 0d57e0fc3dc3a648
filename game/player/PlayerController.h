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
// box off, then the run is resolved where he stands. A hazard's knock-back goes back along
// the path instead, at least 0.7 units and as far as it takes to leave his hit box outside
// the reach of every hazard (HazardReach.h), so he never waits where one still strikes (no
// further than the segment's start; the content check keeps that point clear); a hit that leaves him at level 0 knocks
// him out. Effects land punchHitDelay scaled seconds after the contact. In the final
// minigame (OnFinalMinigameTriggered) he walks its path at minigameWalkSpeed without input,
// and any hit knocks him out, which completes the level. The boss fight: a jump onto the
// boss and the final punch, 0.4 real seconds of slow motion (time scale 0.2, set back to 1
// however the fight ends, a destroyed player included), the boss knocked away, a half turn,
// the victory, and the level is completed. Enemies met since the last base
// (hittedEnemies) come back when he falls into the water.
//
// Lifecycle: OnCreate names his object the session's player (Session::player), takes a copy of
// the design's tuning record (the design never changes at run time), finds the hit box and
// subscribes the handlers for its life. The level's start, completion and failure go to the
// world's LevelFlow.
// OnStart raises OnThrowBarUpdate(0) and, on saved level 0, starts the tutorial. The set-up
// on OnLevelGenerated places him at the start of segment 0.
// Collaborators found once: the world's SegmentRegistry (at set-up), the Hitbox and the muscle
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

#include <cstdint>
#include <vector>

namespace game {

class CircularMultiplierController;
class EnemyController;
class FinalMinigame;
class LevelConfig;
class PlayerMuscleControllerBase;
class SegmentRegistry;

class PlayerController : public CharacterController {
public:
    using Data = PlayerControllerData;

    enum class ThrowResult : int32_t { ND = 0, onPath = 1, onBase = 2, inWater = 3 };

    // ---- fields (defaults as the game starts each level) ----
    bool isFirstTap = true;    // the next accepted press is the level's first: OnLevelStarted
    bool isKnockback = false;  // knocked back or out: no update, and resets wait for it to clear
    SegmentRegistry* splineManager = nullptr;  // the world's segment registry, taken at set-up
    int32_t currentSplineIndex = 0;                // the segment he is on; +1 at every base
    Data playerConfig;                             // a copy of the design's, taken at creation
    engine::Handle<engine::Spline> currentSpline;  // none past the last base
    double percentage = 0.0;    // 0..1 of currentSpline's arc length
    float currentSpeed = 0.0f;  // world units per scaled second
    ThrowResult throwResult = ThrowResult::ND;
    engine::Handle<Hitbox> hitbox;                            // on his object or below
    engine::Handle<PlayerMuscleControllerBase> muscleController;  // on his object or below
    engine::Handle<engine::ParticleEffect> mudSplatParticle;  // authored
    engine::TemplateRef waterSplashParticle;                  // authored; copied where he hits the water
    TerrainType currentTerrainType = TerrainType::normal;
    bool throwInputEnabled = true;
    float pressedTimer = 0.0f;  // the bar's hold timer, scaled seconds; not clamped
    float normalizedThrowForce = 0.0f;  // the bar, 0..1
    bool fillDirectionUP = false;       // the bar is rising (kept across presses)
    bool isTutorial = false;            // the first level's tutorial throw is under way
    float moveTimerElapsed = 0.0f;      // scaled seconds since the throw
    float moveTimer = 0.0f;             // the run's duration, seconds
    int32_t lastPlayerLevel = 1;        // his level at the last base; restored after the water
    float terrainTypeMultiplier = 1.0f;
    float climbSpeedMultiplier = 1.0f;
    bool isPlayerMoving = false;
    // Base nodes (each base's first child): the one this throw starts from, and the next one
    // while he is inside it during a run.
    engine::ObjectHandle startCylinderTriggered;
    engine::ObjectHandle targetCylinderTriggered;
    bool isMinigame = false;  // the final minigame's walk: no input, no resolution of stops
    // Enemies met since the last base (every contact, the boss included); respawned after
    // a fall into the water.
    std::vector<engine::Handle<EnemyController>> hittedEnemies;
    // The ring target last reported by OnCircularMultiplierTriggered; its bonus is applied
    // (or its labels shown again) when the run is resolved.
    engine::Handle<CircularMultiplierController> triggeredCircularMultiplierController;

    // ---- the level's looks (authored) ----
    engine::ObjectHandle levelUpParticle;      // the level-up effect, shown on gains
    engine::TemplateRef levelAddedTextPrefab;       // floating "+N", copied on a level gain
    engine::TemplateRef levelSubtractedTextPrefab;  // floating "-N", copied on a level loss

    // ---- lifecycle ----
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // ---- set-up and the run ----
    void SetupPlayer(LevelConfig* levelConfig);
    // Places him on currentSpline at percentage: at once, or (smoothed) with the jump
    // animation, a 0.5 s jump after 0.1 s and a 0.3 s turn. Nothing without a spline.
    void PositionPlayerOnPath(bool smoothed);
    void ThrowPlayerInput();
    void ThrowPlayer(float normalizedForce);
    void MovePlayer();
    void MovePlayerOnPath();
    void UpdateClimbSpeedMultiplier();
    void UpdateCurrentTerrainTypeParticle();
    void HandleTerrainChanged(TerrainType terrainType, bool enable);

    // ---- the outcome ----
    // Called by the bases (PathCylinderController) with the base's first child node.
    void HandleCylinderEnter(engine::Object& cylinder);
    void HandleCylinderExit();
    void CheckCorrectThrow();
    void ResetPlayer(int32_t lastLevel);
    void HandlePlayerHitWater(float waterYPos);
    void HandlePathSegmentCollapse();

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
    void HandleFinalMinigameTriggered(FinalMinigame* finalMinigame);

    // ---- the level ----
    // OnGateTriggered (and a ring target's bonus at a base, as an adder): the level changes
    // at once by LevelAfterGate; a gain type plays the level-up effect; a level of 0 knocks
    // him out; the display follows at once.
    void HandleGateTriggered(GateType gateType, int32_t gateValue);
    // OnCircularMultiplierTriggered: remembers the ring target, nothing else.
    void HandleCircualMultiplierTriggered(CircularMultiplierController* circularMultiplier);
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
    // floating difference (new − old), then the label and skin colour (UpdateVisbileLevel, not
    // a set-up) and OnPlayerUpdateLevel of his level at that moment: a punch's display that
    // ends after a gate's shows the gate's result, never the older level.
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
        t.Field("mudSplatParticle", &PlayerController::mudSplatParticle)
            .Field("waterSplashParticle", &PlayerController::waterSplashParticle)
            .Field("levelUpParticle", &PlayerController::levelUpParticle)
            .Field("levelAddedTextPrefab", &PlayerController::levelAddedTextPrefab)
            .Field("levelSubtractedTextPrefab", &PlayerController::levelSubtractedTextPrefab);
    }

    // Tuning of the outcome, in scaled seconds and world units.
    static constexpr float kResetDelay = 0.2f;            // resolution → reset outcome
    static constexpr float kJumpSettleTime = 1.1f;        // jump → input back after a base
    static constexpr float kWaterResolveDelay = 0.5f;     // water contact → resolution
    static constexpr float kSinkSpeed = 2.0f;             // falling into the water
    static constexpr float kSplashDepth = 0.1f;           // splash below the surface
    static constexpr float kSplashAhead = 0.3f;           // splash ahead of him
    static constexpr float kJumpHeight = 0.1f;
    static constexpr float kJumpDuration = 0.5f;
    static constexpr float kJumpTurnDuration = 0.3f;
    static constexpr float kJumpDelay = 0.1f;
    // Degrees of pitch at which the slope factor reaches its ends (c uphill, c + 1 downhill).
    static constexpr float kSteepSlope = 10.0f;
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
    // Speed 0, the animator told so, the run over.
    void StopRun();
    // The hit box on or off; off also leaves the terrain patch he is in.
    void SetHitboxActive(bool active);
    // Slow motion of the boss fight; SetSlowMotion(false) restores time scale 1 (only if
    // this player set it).
    void SetSlowMotion(bool on);
    bool slowMotion_ = false;
    // Shows the level-up effect: activates its object, or replays it when already shown.
    void PlayLevelUpParticle();
    engine::Sequence ResetPlayerPos();
    engine::Sequence PlayerHitWaterCo(float waterYPos);
    // A released throw not yet resolved by CheckCorrectThrow. A knock-back ends such a run
    // where he stands; one that meets him with no run under way (waiting on a base, holding
    // the bar, after a short throw, or between a landing and its reset) has no run to end: he waits
    // where it put him and nothing is resolved, so no segment loses a hit point and no second
    // reset moves him on.
    bool runToResolve_ = false;
    double hazardKnockback_ = 0.0;  // > 0: the next knock-back goes this far back along the path
};


}  // namespace game

FF_ENUM_NAMES(game::PlayerController::ThrowResult, {game::PlayerController::ThrowResult::ND, "ND"},
              {game::PlayerController::ThrowResult::onPath, "onPath"},
              {game::PlayerController::ThrowResult::onBase, "onBase"},
              {game::PlayerController::ThrowResult::inWater, "inWater"});
