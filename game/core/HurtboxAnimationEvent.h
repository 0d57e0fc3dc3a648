// HurtboxAnimationEvent: lets an animated object's hurt box accept contacts only during parts
// of its animation. Animation events authored on the object's clips call EnableHurtbox and
// DisableHurtbox by name at chosen frames; no game code calls them.
//
// When created it finds, once, the collider on the object of the first active Hurtbox among
// its own object and its descendants (hierarchy order). A disabled collider reports no
// contacts until it is enabled again. Without such a collider both calls do nothing.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class HurtboxAnimationEvent : public engine::Component {
public:
    engine::Handle<engine::Collider> hurtboxCollider;  // found at creation

    void EnableHurtbox();
    void DisableHurtbox();

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<HurtboxAnimationEvent>&) {}
};

}  // namespace game
