// Which pairs of Bullet objects the broadphase keeps and which reach Bullet's narrowphase
// (internal to engine/physics).
//
// Model: every Bullet object is in one broadphase group, and the broadphase keeps a pair
// only where it can matter: where a side is a dynamic body (solid contacts), or where a
// trigger meets something with a body (trigger contacts need a trigger and a body). Pairs
// of kinematic and static solids are never formed, so a level of fragments at rest keeps
// no pairs among them. Two objects of one body never pair, nor do two bodies of one
// collision group (CollisionGroup.h) or what rides on them.
// When a body switches between kinematic and dynamic, its group and mask are changed in
// place (no re-insertion, so Bullet's object order stays as it is) and its pairs brought in
// line: on turning dynamic it gains the pairs with every object whose broadphase volume
// overlaps its own, as the broadphase would have formed them; on turning kinematic it drops
// those the groups no longer allow. The gained pairs come in another order than if they had
// been kept all along, so the solver meets the contacts of a collapse in another (equally
// valid) order.
//
// The narrowphase sees only pairs with a dynamic side and no trigger: trigger contacts are
// decided by exact tests (WorldShape).
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

enum Group : int {
    kDynamic = 1,        // dynamic body
    kKinematic = 2,      // kinematic body, or a solid collider following an ancestor's body
    kStatic = 4,         // solid collider without any body
    kTriggerBody = 8,    // trigger with a body
    kTriggerStatic = 16  // trigger without any body
};
constexpr int kAllGroups = kDynamic | kKinematic | kStatic | kTriggerBody | kTriggerStatic;
constexpr int kTriggers = kTriggerBody | kTriggerStatic;

// The groups an object of `group` pairs with (a pair needs each side in the other's mask).
constexpr int MaskFor(int group) {
    switch (group) {
        case kDynamic:
        case kTriggerBody: return kAllGroups;
        case kKinematic: return kDynamic | kTriggers;
        case kStatic: return kDynamic | kTriggerBody;
        case kTriggerStatic: return kDynamic | kKinematic | kTriggerBody;
    }
    return 0;
}

// Groups and masks as usual, and never a pair within one body or one collision group.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Triggers never reach Bullet's narrowphase, nor do pairs without a dynamic side.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

// After groups and masks changed in place. Turning kinematic: drops every pair the filter now
// refuses, in one scan of all pairs (done once for all the bodies that switched in a step).
void DropRefusedPairs(btOverlappingPairCache& cache, btDispatcher* dispatcher, const PairFilter& filter);
// Turning dynamic: adds the pairs now allowed with every broadphase volume overlapping its
// own, as the broadphase would have formed them. A proxy resting in the broadphase's tree of
// unmoved proxies needs nothing: the bounds update of its first dynamic step moves it to the
// other tree, and the broadphase collides it with both then.
void AddAllowedPairs(btDbvtBroadphase& broadphase, btBroadphaseProxy* proxy);

}  // namespace engine::detail
