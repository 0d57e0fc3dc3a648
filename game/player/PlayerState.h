// PlayerState: the record the player's parts share, on the player's root beside them.
//
// The player is one object with one component per job, each in its own file:
//     PlayerController    his level and its display (the character: label, skin colour)
//     PlayerState         this record
//     PlayerThrowBar      the bar while the pointer is held, the release
//     PlayerRun           the run along the current segment, terrain, the minigame's walk
//     PlayerThrowOutcome  what a stop means (base, path, water) and the timed reset
//     PlayerFight         enemies, hazards, knock-backs, the knock-out, the boss fight
// content/templates/player.json lists them in this order, which is the order their hooks run
// in: the bar's OnUpdate reads a release before the run's OnUpdate moves him in that frame.
// Each bus event has one handler among them, so where a part subscribes changes no event's
// order of listeners.
// What more than one part reads or writes lives here; what one part alone keeps is that
// part's. The record has no behaviour and subscribes to nothing: the parts change it inside
// their own handlers, and readers outside the player (the camera, the sound director, the
// solver, the runner's "player" section) find it once and read it.
//
// Lifecycle: OnCreate takes a copy of the design's tuning record from the session (the design
// never changes at run time). Every other field starts as a level starts.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"
#include "game/core/GameEnums.h"
#include "game/core/PlayerControllerData.h"

#include <cstdint>
#include <vector>

namespace game {

class EnemyController;
class SegmentRegistry;

// How the last throw ended; ND while none is being resolved. (The design nests it in
// PlayerController, which re-exports it.)
enum class ThrowResult : int32_t { ND = 0, onPath = 1, onBase = 2, inWater = 3 };

class PlayerState : public engine::Component {
public:
    using Data = PlayerControllerData;

    Data playerConfig;  // a copy of the design's, taken at creation

    // ---- where he is (PlayerRun moves him; the outcome and a knock-back place him) ----
    SegmentRegistry* splineManager = nullptr;      // the world's segment registry, taken at set-up
    int32_t currentSplineIndex = 0;                // the segment he is on; +1 at every base
    engine::Handle<engine::Spline> currentSpline;  // none past the last base
    double percentage = 0.0;                       // 0..1 of currentSpline's arc length
    float currentSpeed = 0.0f;                     // world units per scaled second
    bool isPlayerMoving = false;                   // a run (or the minigame's walk) is under way
    TerrainType currentTerrainType = TerrainType::normal;

    // ---- the throw ----
    bool throwInputEnabled = true;  // the bar answers the pointer
    ThrowResult throwResult = ThrowResult::ND;
    // A released throw not yet resolved by the outcome. A knock-back ends such a run where he
    // stands; one that meets him with no run under way (waiting on a base, holding the bar,
    // after a short throw, or between a landing and its reset) has no run to end: he waits
    // where it put him and nothing is resolved, so no segment loses a hit point and no second
    // reset moves him on.
    bool runToResolve = false;

    // ---- the level's phases ----
    bool isMinigame = false;   // the final minigame's walk: no input, no resolution of stops
    bool isKnockback = false;  // knocked back or out: no input, no run, resets wait for it to clear
    // Enemies met since the last base (every contact, the boss included); respawned after
    // a fall into the water.
    std::vector<engine::Handle<EnemyController>> hittedEnemies;

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<PlayerState>&) {}
};

}  // namespace game

FF_ENUM_NAMES(game::ThrowResult, {game::ThrowResult::ND, "ND"}, {game::ThrowResult::onPath, "onPath"},
              {game::ThrowResult::onBase, "onBase"}, {game::ThrowResult::inWater, "inWater"});
