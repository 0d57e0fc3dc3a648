// Keeping a run-long registry's object through scene reloads.
//
// The world keeps whole root objects across loads (World::KeepAcrossLoads marks the root of
// the tree), and a scene file is one tree: a registry placed inside it would keep the whole
// scene alive. So the registry's object becomes a root of its own first. That move cannot
// happen while the world is still walking the new scene to create it (it would skip the next
// sibling), so a registry inside a tree calls this from its first frame (OnStart); one that
// already is a root may call it at once from OnCreate.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

namespace game {

// Whether `self`'s object is a root already (then KeepForWholeRun may run from OnCreate).
inline bool IsRootObject(const engine::Component& self) { return self.object().parent() == nullptr; }

// Makes `self`'s object a root (keeping its world pose) and keeps it across scene loads.
inline void KeepForWholeRun(engine::Component& self) {
    if (self.object().parent()) self.object().SetParent(nullptr, true);
    self.world().KeepAcrossLoads(self.object());
}

}  // namespace game
