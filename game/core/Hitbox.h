// Hitbox: the player's side of every contact with a level object.
//
// Sits on an object with a trigger collider (and the player's rigid body somewhere, so the
// physics reports the contact). When the trigger starts touching another collider, the hit
// box takes the IHurtbox on that collider's own object (not its parents) and calls
// GetHitBy(*this); when it stops touching, TriggerExitBy(*this). Colliders whose object has no
// hurt box are ignored. Deactivating the hit box's object ends its contacts silently (no exit
// report), which is how the player passes level objects without reacting to them.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace game {

class Hitbox : public engine::Component {
public:
    enum class HitboxType : int32_t { small = 0, large = 1 };

    HitboxType hitboxType = HitboxType::small;  // the type this hit box presents; authored

    // The physics' trigger reports; each passes the touched collider's object on below.
    void OnTriggerBegin(engine::Collider& other) override;
    void OnTriggerEnd(engine::Collider& other) override;

    // A contact with `other` began / ended (what the trigger reports come down to).
    void ContactBegan(engine::Object& other);
    void ContactEnded(engine::Object& other);

    static void Describe(engine::TypeBuilder<Hitbox>& t) { t.Field("hitboxType", &Hitbox::hitboxType); }
};

}  // namespace game

FF_ENUM_NAMES(game::Hitbox::HitboxType, {game::Hitbox::HitboxType::small, "small"},
              {game::Hitbox::HitboxType::large, "large"});
