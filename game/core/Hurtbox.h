// Hurtbox: a level object's side of a contact; accepts one type of hit box and forwards what
// it accepts to the object's responder.
//
// When created it finds its responder once: the first IHurtboxResponder on its own object or,
// failing that, on the nearest ancestor that has one (never looked up again). An accepted
// contact (hitbox type == hitboxToInteract) first deactivates the hurt box's own object if
// disableAfterHit (a one-shot object cannot accept a second contact, and is already inactive
// when its responder runs), then calls responder.GetHitBy(hitbox, *this). Contacts of the other
// type are ignored; every exit is forwarded, whatever the type. Without a responder nothing is
// forwarded.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/Hitbox.h"
#include "game/core/IHurtbox.h"

namespace game {

class IHurtboxResponder;

class Hurtbox : public engine::Component, public IHurtbox {
public:
    Hitbox::HitboxType hitboxToInteract = Hitbox::HitboxType::small;  // authored
    bool disableAfterHit = false;                                    // authored

    void GetHitBy(Hitbox& hitbox) override;
    void TriggerExitBy(Hitbox& hitbox) override;

    // The responder found at creation; null if there was none or it has been destroyed.
    IHurtboxResponder* responder() const;

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<Hurtbox>& t) {
        t.Field("hitboxToInteract", &Hurtbox::hitboxToInteract).Field("disableAfterHit", &Hurtbox::disableAfterHit);
    }

private:
    void CheckToDisableHurtbox();

    // The responder is a component; it is held by handle so a destroyed one reads as absent.
    engine::Handle<engine::Component> responder_;
};

}  // namespace game
