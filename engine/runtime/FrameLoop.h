// One frame of the engine, in a fixed order:
//   time advances → Input phase → first-frame hooks → Physics phase (trigger reports) →
//   per-frame updates → timed sequences resume → Tweens phase → after-frame updates →
//   deferred destructions → pending scene load → EndOfFrame phase (rendering reads the scene).
// Services hook into the phases (World::Service); the loop itself knows none of them.
#pragma once

namespace engine {

class World;

// Runs one frame of `realDelta` seconds (the caller clamps stalls and fixes the delta for
// reproducible runs).
void RunFrame(World& world, float realDelta);

}  // namespace engine
