// JointAttachment: carries its object on a joint of a character built from a template, such
// as a boss's crown on the head of the shared brawler body (a template instance cannot take
// new children below its own objects, only below its root).
//
// On its first frame the object is moved under `joint`, its authored local pose (position,
// rotation, scale) now counted from the joint; from then on it follows the joint through
// poses and ragdoll flights. The move waits for the first frame because objects of a load
// are still being created before it. Without a joint nothing moves.
//
// Authored field: joint (object path, usually into the character's template copy).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class JointAttachment : public engine::Component {
public:
    engine::ObjectHandle joint;

    void OnStart() override;

    static void Describe(engine::TypeBuilder<JointAttachment>& t) { t.Field("joint", &JointAttachment::joint); }
};

}  // namespace game
