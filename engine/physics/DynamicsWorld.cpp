/*
 * Takes parked bodies out of Bullet's list of non-static bodies without removing them from the
 * world. Each body's user index 3 holds its state: Park marks it, and Compact later drops all
 * marked bodies in one pass.
 */
#include "engine/physics/DynamicsWorld.h"

namespace engine::detail {

void DynamicsWorld::Park(btRigidBody& body) {
    if (body.getUserIndex3() != kWalked) return;
    body.setUserIndex3(kLeaving);
    leaving_ = true;
}

void DynamicsWorld::Unpark(btRigidBody& body) {
    // A body still marked as leaving is in the list already; adding it again would duplicate it.
    if (body.getUserIndex3() == kParked) m_nonStaticRigidBodies.push_back(&body);
    body.setUserIndex3(kWalked);
}

void DynamicsWorld::Compact() {
    if (!leaving_) return;
    leaving_ = false;
    int kept = 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // `kept` never passes `i`, so compacting in place overwrites only entries already read.
        if (body->getUserIndex3() == kLeaving) body->setUserIndex3(kParked);
        else m_nonStaticRigidBodies[kept++] = body;
    }
    m_nonStaticRigidBodies.resize(kept);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    body->setUserIndex3(kWalked);
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
    // A parked body is not in the walked list; Bullet's removal finds nothing there then.
    btDiscreteDynamicsWorld::removeRigidBody(body);
    body->setUserIndex3(kWalked);
}

}  // namespace engine::detail
