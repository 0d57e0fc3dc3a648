// PlayerFight: enemies, hazards and the boss, the knock-back and the knock-out.
//
// An enemy's touch (OnEnemyGetHit) is decided at the contact, the level changing at once and
// the effects landing punchHitDelay scaled seconds later (the display through
// PlayerController::UpdatePlayerLevel, the enemy's own knock-back):
//   his level or above the enemy's — the enemy is punched away (Fsm::Punch alternates right
//             and left) and its level is added to his (one level in the final minigame);
//   a stronger enemy — he loses strongerEnemyDamage levels (all of them with instantGameover;
//             a 0 left becomes 1 unless isLevelZeroGameover) and is knocked back, or out at 0;
//             the enemy is pushed away frontally (not with instantGameover);
//   the boss, whatever the levels — the boss fight.
// Every enemy touched joins the record's hittedEnemies (the outcome brings them back after a
// fall into the water). A hazard (OnHazardGetHit) is a hit of no damage.
// The knock-back: the hit box goes off at once (which also leaves the terrain patch he is in:
// switching off ends contacts without exit reports), after the delay he stops and moves 0.7
// units back over 0.5 s, then stands on the spline where he is with the hit box on again, and
// a run under way is resolved there (PlayerThrowOutcome::CheckCorrectThrow); a knock-back that
// meets no run resolves nothing. A hazard's knock-back goes back along the path instead, at
// least 0.7 units and as far as it takes for his hit box to touch no hazard's reach
// (HazardReach.h; at the worst to the segment's start, which the content check keeps clear),
// so he never waits where a hazard still strikes; in the air over the water it stays 0.7 back.
// The knock-out (KnockOut, also at level 0 through a gate): the hit box goes off, after the
// delay he stops for good, the label hides, he jumps 0.7 units back in 0.8 s, and the level
// fails — or, in the final minigame, where any hit knocks him out, is completed.
// The boss fight: a jump onto the boss and the final punch, 0.4 real seconds of slow motion
// (time scale 0.2, set back to 1 however the fight ends, this part destroyed included), the
// boss knocked away, a half turn, the victory, and the level is completed.
//
// Lifecycle: OnCreate finds the state record, his PlayerController, the run and the outcome
// on his object and the hit box on it or below, and subscribes the two handlers for its life.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "game/core/Hitbox.h"

#include <cstdint>

namespace game {

class EnemyController;
class Fsm;
class PlayerController;
class PlayerRun;
class PlayerState;
class PlayerThrowOutcome;

class PlayerFight : public engine::Component {
public:
    void OnCreate() override;
    // A boss fight cut short (the scene reloads mid-fight) must not leave the game slowed down.
    void OnDestroy() override;

    // OnEnemyGetHit: the fight, decided at the contact (see above).
    void AttackEnemy(EnemyController* enemy);
    // A hit of `damage` levels whose effects land after `animationDelay` scaled seconds.
    void PlayerGetHit(float animationDelay, int32_t damage);
    // OnHazardGetHit: a hit of no damage, at once.
    void HandleHazardGetHit();
    // Starts the knock-out, whose effects land after `delay` scaled seconds.
    void KnockOut(float delay);

    // His hit box (on his object or below), found at creation.
    Hitbox* hitbox() const { return hitbox_.Get(); }

    static void Describe(engine::TypeBuilder<PlayerFight>&) {}

    // The knock-back: this far back along his facing, over this long.
    static constexpr float kKnockbackDistance = 0.7f;
    // > 0: the next knock-back goes this far back along the path (a hazard's).
    double hazardKnockback_ = 0.0;
    static constexpr float kKnockbackDuration = 0.5f;
    // The knock-out's jump back.
    static constexpr float kKnockOutJumpBack = 0.7f;
    static constexpr float kKnockOutJumpHeight = 0.1f;
    static constexpr float kKnockOutJumpDuration = 0.8f;
    // The boss fight (scaled seconds unless marked real).
    static constexpr float kBossJumpBack = 0.3f;  // lands this far short of the boss
    static constexpr float kBossJumpHeight = 0.8f;
    static constexpr float kBossJumpDuration = 0.7f;
    static constexpr float kBossPunchWait = 0.3f;
    static constexpr float kSlowMotionScale = 0.2f;
    static constexpr float kSlowMotionRealSeconds = 0.4f;
    static constexpr float kBossKnockbackDelay = 0.2f;
    static constexpr float kBossExtraLift = 2.0f;  // added to punchForce.y for the boss
    static constexpr float kVictoryTurnDegrees = -180.0f;
    static constexpr float kVictoryTurnDuration = 0.8f;

private:
    engine::Sequence ReceiveKnockbackCo(float delay);
    // The end of the knock-back move: back on the spline where he stands, hit box on, a run
    // under way resolved.
    void ResetKnockback();
    engine::Sequence PlayerKO_Co(float delay);
    engine::Sequence BossFight(EnemyController* enemy);
    // The hit box on or off; off also leaves the terrain patch he is in.
    void SetHitboxActive(bool active);
    // Slow motion of the boss fight; SetSlowMotion(false) restores time scale 1 (only if
    // this part set it).
    void SetSlowMotion(bool on);
    Fsm* Driver() const;

    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerController> player_;
    engine::Handle<PlayerRun> run_;
    engine::Handle<PlayerThrowOutcome> outcome_;
    engine::Handle<Hitbox> hitbox_;
    bool slowMotion_ = false;
};

}  // namespace game
