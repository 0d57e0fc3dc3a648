// PlayerThrowOutcome: what a throw's stop means, and the timed reset that follows it.
//
// The bases (PathCylinderController, the responder of each base's hurt box) report his hit box
// entering and leaving them: the first base entered is the one the throws start from, every
// later one the target while he is inside it. A run that stops (PlayerRun) or ends in the
// water, or a knock-back that ends a run, is resolved by CheckCorrectThrow:
//   onBase  — he stopped inside the target base: the segment loses a hit point, a ring
//             target's bonus (1 or more) counts as an adder gate, 0.2 s later he jumps to the
//             start of the next segment, input returns 1.1 s after the jump;
//   onPath  — he stopped short: the segment loses a hit point, input returns 0.2 s later
//             where he stands (unless the segment collapsed: he falls, OnPathSegmentCollapse
//             turns his body dynamic, and the level fails when he reaches the water);
//   inWater — he ran out of the target on the far side: he sinks (PlayerRun), the water
//             reports him (OnPlayerHitWater), 0.5 s later the run is resolved and 0.2 s after
//             that he stands at the segment's start with the level of the last base, the
//             segment whole, the enemies met since that base back and the ring target's
//             labels shown again.
// Every reset waits for a knock-back to end, and ends by enabling input and raising
// OnPlayerPositionResetted. In the final minigame nothing is resolved.
// OnCircularMultiplierTriggered only remembers the ring target; the outcome uses it.
//
// Lifecycle: OnCreate finds the state record, his PlayerController (his level and label; its
// Fsm) and the run on his object and subscribes the three handlers for its life.
// Authored: waterSplashParticle (copied where he hits the water).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"

#include <cstdint>

namespace game {

class CircularMultiplierController;
class Fsm;
class PlayerController;
class PlayerRun;
class PlayerState;

class PlayerThrowOutcome : public engine::Component {
public:
    engine::TemplateRef waterSplashParticle;  // authored

    void OnCreate() override;

    // Called by the bases (PathCylinderController) with the base's first child node.
    void HandleCylinderEnter(engine::Object& cylinder);
    void HandleCylinderExit();
    // Resolves the run where he is now (see above) and starts the reset.
    void CheckCorrectThrow();
    void HandlePlayerHitWater(float waterYPos);
    void HandlePathSegmentCollapse();
    // OnCircularMultiplierTriggered: remembers the ring target, nothing else.
    void HandleCircularMultiplierTriggered(CircularMultiplierController* circularMultiplier);

    // Base nodes (each base's first child): the one the throws start from, and the next one
    // while he is inside it during a run.
    engine::Object* startCylinderTriggered() const { return startCylinderTriggered_.Get(); }
    engine::Object* targetCylinderTriggered() const { return targetCylinderTriggered_.Get(); }
    // His level at the last base; restored after the water.
    int32_t lastPlayerLevel() const { return lastPlayerLevel_; }
    // The ring target last reported, until the run is resolved.
    CircularMultiplierController* triggeredCircularMultiplierController() const;

    static void Describe(engine::TypeBuilder<PlayerThrowOutcome>& t) {
        t.Field("waterSplashParticle", &PlayerThrowOutcome::waterSplashParticle);
    }

    // In scaled seconds and world units.
    static constexpr float kResetDelay = 0.2f;         // resolution → reset outcome
    static constexpr float kJumpSettleTime = 1.1f;     // jump → input back after a base
    static constexpr float kWaterResolveDelay = 0.5f;  // water contact → resolution
    static constexpr float kSplashDepth = 0.1f;        // splash below the surface
    static constexpr float kSplashAhead = 0.3f;        // splash ahead of him

private:
    engine::Sequence ResetPlayerPos();
    engine::Sequence PlayerHitWaterCo(float waterYPos);
    Fsm* Driver() const;
    bool IsKnockedBack() const;

    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerController> player_;
    engine::Handle<PlayerRun> run_;
    engine::ObjectHandle startCylinderTriggered_;
    engine::ObjectHandle targetCylinderTriggered_;
    int32_t lastPlayerLevel_ = 1;
    engine::Handle<CircularMultiplierController> triggeredCircularMultiplierController_;
};

}  // namespace game
