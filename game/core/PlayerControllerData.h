// PlayerControllerData: the player's tuning record, held by the design asset (the game design
// calls it PlayerController.Data; PlayerController re-exports it as
// `using Data = PlayerControllerData;`). It is declared here so that the core services do
// not depend on the player. Every value is authored; the code gives none a meaningful default.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"

#include <cstdint>

namespace game {

struct PlayerControllerData {
    // Run speed range in world units per second (x minimum, y maximum). x also divides the
    // speed into the animator's speed parameter; y is the top of the camera's zoom range.
    engine::Vec2 minMaxSpeed{0.0f};
    // Run duration range in seconds, picked by the throw bar's value.
    engine::Vec2 minMaxThrowForce{0.0f};
    // Speed factor over the elapsed fraction (0..1) of a run.
    engine::AnimationCurve accelerationCurve;
    // A hit by a stronger enemy sets the player's level to 0 at once (and that enemy is not
    // knocked back).
    bool instantGameover = false;
    // When the level falls to 0 or below: set, the player is knocked out; clear, it becomes 1.
    bool isLevelZeroGameover = false;
    // Knock-back force given to a punched enemy.
    engine::Vec3 punchForce{0.0f};
    // Seconds between a punch or hit and its effects on levels and knock-back.
    float punchHitDelay = 0.0f;
    // Seconds for the throw bar to fill from empty to full while the pointer is held.
    float throwTimerFillDuration = 0.0f;
    // Walking speed in the final minigame, world units per second.
    float minigameWalkSpeed = 0.0f;
    // Hold time in seconds at which the tutorial stops filling the bar and asks for the release.
    float tutorialThrowDuration = 0.0f;
    // Named for the levels a fall into the water costs; nothing reads it (a fall costs the
    // levels gained since the last base).
    int32_t levelsToLostByFalling = 0;
    // Levels taken by a hit from a stronger enemy.
    int32_t strongerEnemyDamage = 0;

    static void Describe(engine::TypeBuilder<PlayerControllerData>& t) {
        t.Field("minMaxSpeed", &PlayerControllerData::minMaxSpeed)
            .Field("minMaxThrowForce", &PlayerControllerData::minMaxThrowForce)
            .Field("accelerationCurve", &PlayerControllerData::accelerationCurve)
            .Field("instantGameover", &PlayerControllerData::instantGameover)
            .Field("isLevelZeroGameover", &PlayerControllerData::isLevelZeroGameover)
            .Field("punchForce", &PlayerControllerData::punchForce)
            .Field("punchHitDelay", &PlayerControllerData::punchHitDelay)
            .Field("throwTimerFillDuration", &PlayerControllerData::throwTimerFillDuration)
            .Field("minigameWalkSpeed", &PlayerControllerData::minigameWalkSpeed)
            .Field("tutorialThrowDuration", &PlayerControllerData::tutorialThrowDuration)
            .Field("levelsToLostByFalling", &PlayerControllerData::levelsToLostByFalling)
            .Field("strongerEnemyDamage", &PlayerControllerData::strongerEnemyDamage);
    }
};

}  // namespace game
