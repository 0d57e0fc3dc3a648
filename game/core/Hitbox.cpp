#include "game/core/Hitbox.h"

#include "engine/scene/Object.h"
#include "game/core/IHurtbox.h"

namespace game {

void Hitbox::ContactBegan(engine::Object& other) {
    if (IHurtbox* hurtbox = other.GetComponent<IHurtbox>()) hurtbox->GetHitBy(*this);
}

void Hitbox::ContactEnded(engine::Object& other) {
    if (IHurtbox* hurtbox = other.GetComponent<IHurtbox>()) hurtbox->TriggerExitBy(*this);
}

}  // namespace game
