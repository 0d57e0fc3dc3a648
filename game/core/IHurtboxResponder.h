// IHurtboxResponder: the controller of a level object, told about the contacts its hurt boxes
// accept. Implemented by components (a gate, an enemy, a gem, the water...); a responder may
// own several hurt boxes and tells them apart by the `hurtbox` argument.
//
// Contract: GetHitBy comes only for hit boxes of the hurt box's accepted type; TriggerExitBy
// comes for every hit box leaving, so a responder must accept an exit without an earlier
// accepted contact. Both run inside the physics step's trigger report, on the main thread.
#pragma once

namespace game {

class Hitbox;
class Hurtbox;

class IHurtboxResponder {
public:
    virtual ~IHurtboxResponder() = default;
    virtual void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) = 0;
    virtual void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) = 0;
};

}  // namespace game
