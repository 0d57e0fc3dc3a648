/*
 * Reports hits on an enemy as an event and plays its defeat as a timed sequence: wait, ragdoll,
 * hit effect, hidden label, deactivation. The handle knockbackCo links the parts, since both a new
 * knock-back and a respawn stop the sequence it holds before doing anything else.
 */
#include "game/character/EnemyController.h"

#include "engine/render/ParticleEffect.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/session/Session.h"

#include <string>

namespace game {

void EnemyController::OnCreate() {
    CharacterController::OnCreate();
    hurtbox = GetComponentInChildren<Hurtbox>();
}

void EnemyController::GetHitBy(Hitbox&, Hurtbox&) { GameEvents::OnEnemyGetHit.Raise(this); }

void EnemyController::TriggerExitBy(Hitbox&, Hurtbox&) {}

void EnemyController::UpdateLevelText(int32_t value) {
    if (engine::TextLabel* label = levelText.Get()) label->SetText(std::to_string(value) + " lv.");
}

void EnemyController::UpdateVisibleLevel(int32_t value, bool isSetup) {
    UpdateLevelText(value);
    const GameDesignAsset* design = world().Service<Session>().design();
    // Without a design asset, or with the option off, only the label changes.
    if (!design || !design->enemyDynamicSkinColor) return;
    if (SkinColorController* skin = skinColorController.Get()) skin->UpdateSkinColor(value, isSetup);
}

void EnemyController::ReceiveKnockback(Fsm::PunchDir punchDir, engine::Vec3 punchForce, float delay) {
    knockbackCo.Stop();
    knockbackCo = StartSequence(ReceiveKnockbackCo(punchDir, punchForce, delay));
}

// The force is taken by value because the coroutine runs on after the caller has returned; a
// reference could dangle after the first wait.
engine::Sequence EnemyController::ReceiveKnockbackCo(Fsm::PunchDir punchDir, engine::Vec3 punchForce, float delay) {
    // A delay of zero or less skips this wait.
    if (delay > 0.0f) co_await engine::Wait(delay);
    if (Fsm* driver = fsm.Get()) driver->ReceiveKnockback(punchDir, punchForce);
    ShowHitEffect();
    HideLevelText();
    co_await engine::Wait(kVanishDelay);
    object().SetActive(false);
}

void EnemyController::ShowHitEffect() {
    engine::Object* effect = punchHitParticle.Get();
    if (!effect) return;
    // Still active from an earlier knock-back (a respawn leaves it on): play it again.
    if (effect->activeSelf()) {
        if (auto* particles = effect->GetComponent<engine::ParticleEffect>()) particles->Play();
    }
    effect->SetActive(true);
}

void EnemyController::RespawnEnemy() {
    knockbackCo.Stop();
    SetupLevelTextVisibleState();
    if (Fsm* driver = fsm.Get()) driver->ResetAnimator();
    if (Hurtbox* box = hurtbox.Get()) box->object().SetActive(true);
    object().SetActive(true);
}

void EnemyController::HandlePathCollapsed() {
    // Calls the driver directly, so no vanishing is scheduled here. With `frontal` the side term
    // is zero, and each bone gets the impulse (0, 1, 0).
    if (Fsm* driver = fsm.Get()) driver->ReceiveKnockback(Fsm::PunchDir::frontal, kCollapseForce);
    HideLevelText();
}

}  // namespace game
