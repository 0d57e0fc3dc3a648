// Collision groups: bodies that never collide with each other, such as the parts of one
// ragdoll.
//
// Model: a CollisionGroup on an object makes one group of every rigid body on that object and
// below it (a body belongs to the nearest group above it, or its own object's). Two bodies of
// one group never collide and never form a broadphase pair, so the parts of a ragdoll, held
// together by joints, neither push each other apart nor cost the step their contacts. A body
// takes its group when it joins physics and again when its parents change; copies of a
// template are groups of their own. Groups change nothing else: a group's bodies collide
// with everything outside it, and trigger contacts are decided as before.
//
// No authored fields.
//
// Not here: layers or masks between groups, groups that reach across objects unrelated in
// the hierarchy.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class CollisionGroup final : public Component {
public:
    static void Describe(TypeBuilder<CollisionGroup>&) {}
};

}  // namespace engine
