// HazardController: what makes an obstacle dangerous.
//
// It is the responder of the hurt boxes on its object and below it (a swinging head, a
// sliding blade, a pair of crushing blocks). An accepted contact raises OnHazardGetHit, and
// the player takes the hit; a hit box leaving raises nothing. A hurt box authored with
// disableAfterHit makes the hazard strike once.
// It can also hold the obstacle's animator back until the level starts: the animator on its
// own object, found at creation, runs from creation when enableAnimatorOnAwake, and is
// otherwise switched off until OnLevelStarted switches it on (nothing switches it off again).
// Reach() is the space its hurt boxes sweep through (HazardReach.h), kept once worked out:
// the obstacle never moves as a whole. It is worked out ahead of the first hit, one hazard
// per frame from the level's third frame on (the movers have captured their centres by
// then), so the frame of a hit does not pay for every hazard of the level at once (about
// 0.1 M instructions each); asked for earlier, it is worked out then. It is enrolled in the world's HazardRegistry while it lives.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/Hurtbox.h"
#include "game/core/IHurtboxResponder.h"
#include "game/level/HazardReach.h"

#include <cstdint>

namespace game {

class HazardController : public engine::Component, public IHurtboxResponder {
public:
    bool enableAnimatorOnAwake = false;  // authored (only for animator-driven obstacles)
    engine::Handle<engine::Animator> animator;

    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    // Switches the animator on (OnLevelStarted handler; the level number is not used).
    void PlayAnimation(int32_t level);

    // Enrols in the world's HazardRegistry; OnDestroy leaves it.
    void OnCreate() override;
    void OnDestroy() override;
    void OnUpdate() override;

    const std::vector<Bounds3>& Reach();

private:
    std::vector<Bounds3> reach_;
    bool reachKnown_ = false;
    int framesUntilReach_ = 0;  // counts down in OnUpdate; 0 works the reach out

    static void Describe(engine::TypeBuilder<HazardController>& t) {
        t.Field("enableAnimatorOnAwake", &HazardController::enableAnimatorOnAwake);
    }
};

}  // namespace game
