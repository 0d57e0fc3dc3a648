/*
 * Filters hits by type and relays contacts to a responder held through a handle.
 */
#include "game/core/Hurtbox.h"

#include "engine/scene/Object.h"
#include "game/core/IHurtboxResponder.h"

namespace game {

void Hurtbox::OnCreate() {
    IHurtboxResponder* found = GetComponentInParent<IHurtboxResponder>(true);
    // IHurtboxResponder is not a Component, so this casts across to the implementing component,
    // which the handle can hold; a null result stays null.
    responder_ = dynamic_cast<engine::Component*>(found);
}

IHurtboxResponder* Hurtbox::responder() const { return dynamic_cast<IHurtboxResponder*>(responder_.Get()); }

void Hurtbox::GetHitBy(Hitbox& hitbox) {
    if (hitbox.hitboxType != hitboxToInteract) return;
    CheckToDisableHurtbox();
    if (IHurtboxResponder* r = responder()) r->GetHitBy(hitbox, *this);
}

void Hurtbox::TriggerExitBy(Hitbox& hitbox) {
    if (IHurtboxResponder* r = responder()) r->TriggerExitBy(hitbox, *this);
}

void Hurtbox::CheckToDisableHurtbox() {
    if (disableAfterHit) object().SetActive(false);
}

}  // namespace game
