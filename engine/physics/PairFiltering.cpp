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

void RefilterPairs(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy, btDispatcher* dispatcher,
                   const PairFilter& filter, bool dropRejected) {
    btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
    if (dropRejected) {
        struct Drop : btOverlapCallback {
            btBroadphaseProxy* proxy;
            const PairFilter* filter;
            bool processOverlap(btBroadphasePair& pair) override {
                if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy) return false;
                return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
            }
        } drop;
        drop.proxy = proxy;
        drop.filter = &filter;
        cache.processAllOverlappingPairs(&drop, dispatcher);
    }
    // The broadphase pairs two proxies whose tree leaves overlap; the same test on the same
    // leaves, in both of its trees (moving and resting proxies), finds the pairs it would
    // have formed. The cache applies the filter and keeps pairs it already has.
    struct Add : btDbvt::ICollide {
        btDbvtProxy* proxy;
        btOverlappingPairCache* cache;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<btDbvtProxy*>(leaf->data);
            if (other == proxy) return;
            if (proxy->m_uniqueId < other->m_uniqueId) cache->addOverlappingPair(proxy, other);
            else cache->addOverlappingPair(other, proxy);
        }
    } add;
    add.proxy = static_cast<btDbvtProxy*>(proxy);
    add.cache = &cache;
    for (btDbvt& tree : broadphase.m_sets) tree.collideTV(tree.m_root, add.proxy->leaf->volume, add);
}

}  // namespace engine::detail
