/*
 * Passes each trigger report to the touched object's IHurtbox. The lookup is repeated at the end
 * of a contact, so nothing is remembered between begin and end.
 */
#include "game/core/Hitbox.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Object.h"
#include "game/core/IHurtbox.h"

namespace game {

void Hitbox::OnTriggerBegin(engine::Collider& other) { ContactBegan(other.object()); }

void Hitbox::OnTriggerEnd(engine::Collider& other) { ContactEnded(other.object()); }

void Hitbox::ContactBegan(engine::Object& other) {
    if (IHurtbox* hurtbox = other.GetComponent<IHurtbox>()) hurtbox->GetHitBy(*this);
}

void Hitbox::ContactEnded(engine::Object& other) {
    if (IHurtbox* hurtbox = other.GetComponent<IHurtbox>()) hurtbox->TriggerExitBy(*this);
}

}  // namespace game
