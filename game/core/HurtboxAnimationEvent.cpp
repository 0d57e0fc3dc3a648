/*
 * Looks up a collider once and then only switches its enabled flag; the handle is read on each
 * call, so a collider destroyed meanwhile makes the call do nothing.
 */
#include "game/core/HurtboxAnimationEvent.h"

#include "engine/scene/Object.h"
#include "game/core/Hurtbox.h"

namespace game {

void HurtboxAnimationEvent::OnCreate() {
    if (Hurtbox* hurtbox = GetComponentInChildren<Hurtbox>())
        hurtboxCollider = hurtbox->object().GetComponent<engine::Collider>();
}

void HurtboxAnimationEvent::EnableHurtbox() {
    if (engine::Collider* c = hurtboxCollider.Get()) c->SetEnabled(true);
}

void HurtboxAnimationEvent::DisableHurtbox() {
    if (engine::Collider* c = hurtboxCollider.Get()) c->SetEnabled(false);
}

}  // namespace game
