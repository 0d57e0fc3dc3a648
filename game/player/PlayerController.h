// PlayerController: the player as a character — his level and its display. The other parts
// of the player sit beside it on his root and share PlayerState (see PlayerState.h for the
// list); the outcome and the fights change his level through this component.
//
// The level: gates (OnGateTriggered) and a ring target's bonus at a base change it at once
// (LevelAfterGate); the gain types play the level-up effect, and a level of 0 knocks him out
// (PlayerFight::KnockOut). Its display — a floating "+N"/"-N", the label, the skin colour
// band and, through OnPlayerUpdateLevel, the body's growth (the muscle driver) — follows
// after the change's delay (UpdatePlayerLevel; at once for a gate). ResetPlayer puts back the
// level of the last base after a fall into the water, shown as a set-up.
//
// Lifecycle: OnCreate (after the character's: the camera, the level shown as a set-up) names
// his object the session's player (Session::player: how the level's parts find him without
// knowing his class), finds the fight beside it and the muscle driver on his object or below,
// and subscribes HandleGateTriggered for its life. The Fsm (first frame, CharacterController)
// is the animation driver every part uses.
// Authored: the character's fields (level, hideLevelText, levelText, skinColorController) and
// the level's looks (levelUpParticle, levelAddedTextPrefab, levelSubtractedTextPrefab).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "game/character/CharacterController.h"
#include "game/core/GameEnums.h"
#include "game/core/PlayerControllerData.h"
#include "game/player/PlayerState.h"

#include <cstdint>

namespace game {

class PlayerFight;
class PlayerMuscleControllerBase;

class PlayerController : public CharacterController {
public:
    // The design nests the tuning record and the throw's result in this class.
    using Data = PlayerControllerData;
    using ThrowResult = game::ThrowResult;

    engine::Handle<PlayerMuscleControllerBase> muscleController;  // on his object or below

    // ---- the level's looks (authored) ----
    engine::ObjectHandle levelUpParticle;           // the level-up effect, shown on gains
    engine::TemplateRef levelAddedTextPrefab;       // floating "+N", copied on a level gain
    engine::TemplateRef levelSubtractedTextPrefab;  // floating "-N", copied on a level loss

    void OnCreate() override;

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
    // Starts the display of a level change already made (UpdatePlayerLevelWithDelay).
    void UpdatePlayerLevel(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel);
    // The delayed display of a level change, with the levels captured when it happened:
    // after `delay` scaled seconds (none when 0 or less: all of it in this call) the
    // floating difference (new − old), then the label and skin colour (UpdateVisibleLevel, not
    // a set-up) and OnPlayerUpdateLevel of his level at that moment: a punch's display that
    // ends after a gate's shows the gate's result, never the older level.
    engine::Sequence UpdatePlayerLevelWithDelay(int32_t newPlayerLevel, float delay, int32_t oldPlayerLevel);
    // Copies the "+N" (difference of 1 or more) or "-N" floating text beside the level label,
    // as a child of his root; it rises 0.1 units in 0.5 s and is destroyed.
    void SpawnLevelsAddedText(int32_t levelsDifference);
    // Back to `lastLevel` after the water: the label as authored, the looks as a set-up, then
    // OnPlayerUpdateLevel.
    void ResetPlayer(int32_t lastLevel);
    // The label, then the skin colour by level band: a change of band during play shows the
    // level-up effect (only while the design's playerDynamicSkinColor is on).
    void UpdateVisibleLevel(int32_t level, bool isSetup) override;

    static void Describe(engine::TypeBuilder<PlayerController>& t) {
        DescribeBase(t);
        t.Field("levelUpParticle", &PlayerController::levelUpParticle)
            .Field("levelAddedTextPrefab", &PlayerController::levelAddedTextPrefab)
            .Field("levelSubtractedTextPrefab", &PlayerController::levelSubtractedTextPrefab);
    }

    // The floating level difference: starts this far above the label, rises this much.
    static constexpr float kFloatingTextLift = 0.1f;
    static constexpr float kFloatingTextRise = 0.1f;
    static constexpr float kFloatingTextDuration = 0.5f;
    // The level label's local height, at no growth and at full growth.
    static constexpr float kLabelHeightAtNoGrowth = 0.43f;
    static constexpr float kLabelHeightAtFullGrowth = 0.5f;

protected:
    void UpdateLevelText(int32_t level) override;
    // The base's turn and scale, then the label's height: lerp(kLabelHeightAtNoGrowth,
    // kLabelHeightAtFullGrowth) by the muscle driver's growth.
    void UpdateLevelTextTransform() override;

private:
    // Shows the level-up effect: activates its object, or replays it when already shown.
    void PlayLevelUpParticle();

    engine::Handle<PlayerFight> fight_;
};

}  // namespace game
