#include "engine/physics/PairFiltering.h"

#include "engine/physics/PhysicsRecords.h"

namespace engine::detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    BodyRecord* a = OwnerOf(RecordOf(p0));
    return a == nullptr || a != OwnerOf(RecordOf(p1));
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

}  // namespace engine::detail
