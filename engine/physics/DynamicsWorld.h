// Bullet's discrete dynamics world, with parking for kinematic bodies at rest (internal to
// engine/physics).
//
// Model: every step Bullet walks its list of non-static bodies several times (gravity,
// motion prediction, predictive contacts, integration, activation, motion states), asleep
// or not. A kinematic body that sleeps (PhysicsWorld::Impl::Settle) has nothing to do in any
// of those walks, so it is parked: it leaves that list at the next Compact() (called before
// each step) and goes back, at the end, as soon as it is unparked. Nothing depends on the
// order of that list: each walk treats every body on its own, and islands and the solver
// follow the collision-object list and the pair cache, which parking leaves alone. Adding or
// removing a body clears its parking. Parking uses the body's third user index.
//
// Not here: parking dynamic or static objects (Bullet already skips static ones).
#pragma once

#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // A kinematic body put to sleep leaves the walked list; both calls may repeat.
    void Park(btRigidBody& body);
    void Unpark(btRigidBody& body);
    // Takes the bodies parked since the last call out of the walked list, keeping the order
    // of the rest.
    void Compact();

    using btDiscreteDynamicsWorld::addRigidBody;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;

private:
    enum Parking : int { kWalked = 0, kLeaving = 1, kParked = 2 };
    bool leaving_ = false;  // some body is kLeaving
};

}  // namespace engine::detail
