// The game's event bus: eighteen class-wide events through which the parts of the game tell
// each other what happened.
//
// A component subscribes in OnCreate for its whole life (released when it is destroyed):
//     Listen(GameEvents::OnLevelStarted, &Hud::HandleLevelStarted);
// Raise from the part that observes the event: GameEvents::OnGemCollected.Raise(position).
// The lists live for the whole program and survive scene reloads; see GameEvent.h for the
// add / remove / raise contract and the trace every raise produces.
//
// Object payloads are components passed by pointer; the raisers never pass null.
// OnLevelStarted, OnLevelCompleted and OnLevelFailed are raised only by the level flow
// (game/flow/LevelFlow.h), which keeps the saved record in step with them.
#pragma once

#include "game/core/GameEnums.h"
#include "game/core/GameEvent.h"

#include <cstdint>

namespace game {

class LevelConfig;
class EnemyController;
class FinalMinigame;
class CircularMultiplierController;

class GameEvents {
public:
    GameEvents() = delete;

    // The level template just copied in (or the one placed in the scene), once per scene load.
    static constinit inline GameEvent<LevelConfig*> OnLevelGenerated{"OnLevelGenerated"};
    // The saved current level, on the first accepted press of a level.
    static constinit inline GameEvent<int32_t> OnLevelStarted{"OnLevelStarted"};
    // The level just completed (saved level before it was advanced) and a score, always 0.
    static constinit inline GameEvent<int32_t, int32_t> OnLevelCompleted{"OnLevelCompleted"};
    // The saved current level and a score, always 0.
    static constinit inline GameEvent<int32_t, int32_t> OnLevelFailed{"OnLevelFailed"};
    // The gem's world position.
    static constinit inline GameEvent<engine::Vec3> OnGemCollected{"OnGemCollected"};
    // The enemy whose hurt box the player touched.
    static constinit inline GameEvent<EnemyController*> OnEnemyGetHit{"OnEnemyGetHit"};
    static constinit inline GameEvent<> OnHazardGetHit{"OnHazardGetHit"};
    // The player's new level.
    static constinit inline GameEvent<int32_t> OnPlayerUpdateLevel{"OnPlayerUpdateLevel"};
    // The throw bar's fill, 0..1.
    static constinit inline GameEvent<float> OnThrowBarUpdate{"OnThrowBarUpdate"};
    // The gate's operation and value.
    static constinit inline GameEvent<GateType, int32_t> OnGateTriggered{"OnGateTriggered"};
    // The terrain type, and true on entering its volume / false on leaving it.
    static constinit inline GameEvent<TerrainType, bool> OnTerrainChanged{"OnTerrainChanged"};
    // The minigame whose start the player reached.
    static constinit inline GameEvent<FinalMinigame*> OnFinalMinigameTriggered{"OnFinalMinigameTriggered"};
    static constinit inline GameEvent<> OnFinalBossDefeated{"OnFinalBossDefeated"};
    static constinit inline GameEvent<TutorialStage> OnTutorialStageChanged{"OnTutorialStageChanged"};
    // The world height of the water object.
    static constinit inline GameEvent<float> OnPlayerHitWater{"OnPlayerHitWater"};
    static constinit inline GameEvent<> OnPlayerPositionResetted{"OnPlayerPositionResetted"};
    static constinit inline GameEvent<> OnPathSegmentCollapse{"OnPathSegmentCollapse"};
    // The controller one of whose ring zones the player touched.
    static constinit inline GameEvent<CircularMultiplierController*> OnCircularMultiplierTriggered{
        "OnCircularMultiplierTriggered"};
};

}  // namespace game
