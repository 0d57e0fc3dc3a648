/*
 * Answers contacts for one obstacle and spreads the costly reach sampling over frames: enrolment
 * order sets each hazard's turn, OnUpdate counts down to it, and Reach keeps the result.
 */
#include "game/level/HazardController.h"

#include "game/core/GameEvents.h"
#include "game/level/HazardRegistry.h"

namespace game {

namespace {
// Updates before the first hazard works out its reach: the level's first frames build it and
// start the movers.
constexpr int kFirstReachFrame = 3;
}  // namespace

void HazardController::OnCreate() {
    // The first hazard gets 3 + 0 and samples on its third update; the fourth gets 3 + 3 and waits
    // until its sixth.
    framesUntilReach_ = kFirstReachFrame + world().Service<HazardRegistry>().Enrol(*this);
    animator = GetComponent<engine::Animator>();
    if (animator) animator->SetEnabled(enableAnimatorOnAwake);
    if (!enableAnimatorOnAwake) Listen(GameEvents::OnLevelStarted, &HazardController::PlayAnimation);
}

void HazardController::OnDestroy() { world().Service<HazardRegistry>().Leave(*this); }

void HazardController::OnUpdate() {
    // Called for what it stores; once the reach is known, the counter is no longer touched.
    if (!reachKnown_ && --framesUntilReach_ <= 0) Reach();
}

void HazardController::GetHitBy(Hitbox&, Hurtbox&) {
    if (!GameEvents::OnHazardGetHit.empty()) GameEvents::OnHazardGetHit.Raise();
}

void HazardController::TriggerExitBy(Hitbox&, Hurtbox&) {}

void HazardController::PlayAnimation(int32_t) {
    if (animator) animator->SetEnabled(true);
}

const std::vector<Bounds3>& HazardController::Reach() {
    if (!reachKnown_) {
        reach_ = HazardReach::Of(*this);
        reachKnown_ = true;
    }
    return reach_;
}

}  // namespace game
