// Which pairs of Bullet objects the broadphase keeps and which reach Bullet's narrowphase
// (internal to engine/physics).
//
// Model: every Bullet object is in one broadphase group. Pairs are formed wherever a side has
// a body: trigger contacts need one, solid contacts need a dynamic one, and a kinematic body
// may turn dynamic at any step (then its pairs are already there, and the switch costs no
// re-insertion). Pairs without any body never matter. Bullet's default groups would keep
// static triggers away from kinematic bodies, which the game relies on. Two objects of one
// body never pair.
//
// The narrowphase sees only pairs with a dynamic side and no trigger: trigger contacts are
// decided by exact tests (WorldShape), and the other pairs are kept for later.
#pragma once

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

// The groups an object of `group` pairs with.
constexpr int MaskFor(int group) {
    switch (group) {
        case kDynamic:
        case kKinematic:
        case kTriggerBody: return kAllGroups;
        case kStatic:
        case kTriggerStatic: return kDynamic | kKinematic | kTriggerBody;
    }
    return 0;
}

// Groups and masks as usual, and never a pair within one body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Triggers never reach Bullet's narrowphase, nor do pairs without a dynamic side.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

}  // namespace engine::detail
