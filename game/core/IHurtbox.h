// IHurtbox: what a hit box reports its contacts to. Hurtbox is its only implementation; the
// interface exists so that a hit box needs to know nothing about what it touches.
#pragma once

namespace game {

class Hitbox;

class IHurtbox {
public:
    virtual ~IHurtbox() = default;
    // The hit box started touching this hurt box's trigger volume.
    virtual void GetHitBy(Hitbox& hitbox) = 0;
    // The hit box stopped touching it (reported whatever the hit box's type).
    virtual void TriggerExitBy(Hitbox& hitbox) = 0;
};

}  // namespace game
