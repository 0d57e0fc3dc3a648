#include "engine/physics/PairFiltering.h"

#include "engine/physics/PhysicsRecords.h"

namespace engine::detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    const BodyRecord* a = OwnerOf(RecordOf(p0));
    if (a == nullptr) return true;
    const BodyRecord* b = OwnerOf(RecordOf(p1));
    if (b == nullptr) return true;
    return a != b && !(a->group == b->group && !(a->group == Handle<CollisionGroup>()));
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

void DropRefusedPairs(btOverlappingPairCache& cache, btDispatcher* dispatcher, const PairFilter& filter) {
    struct Drop : btOverlapCallback {
        const PairFilter* filter;
        bool processOverlap(btBroadphasePair& pair) override {
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } drop;
    drop.filter = &filter;
    cache.processAllOverlappingPairs(&drop, dispatcher);
}

void AddAllowedPairs(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy) {
    auto* self = static_cast<btDbvtProxy*>(proxy);
    if (self->stage == btDbvtBroadphase::STAGECOUNT) return;  // in the unmoved tree: see the header
    // The broadphase pairs two proxies whose tree leaves overlap; the same test on the same
    // leaves, in both of its trees, finds the pairs it would have formed. The cache applies
    // the filter and keeps pairs it already has.
    struct Add : btDbvt::ICollide {
        btDbvtProxy* self;
        btOverlappingPairCache* cache;
        void Process(const btDbvtNode* leaf) override {
            auto* other = static_cast<btDbvtProxy*>(leaf->data);
            if (other != self) cache->addOverlappingPair(self, other);
        }
    } add;
    add.self = self;
    add.cache = broadphase.getOverlappingPairCache();
    for (btDbvt& tree : broadphase.m_sets) tree.collideTV(tree.m_root, self->leaf->volume, add);
}

}  // namespace engine::detail
