// What every "next" and "retry" button of the level scene does: start the level the saved
// record names by reloading the active scene.
//
// RequestSceneReload writes the saved record first (a save point of its own: whatever the
// screen's handlers changed since the end of the attempt — an unlocked environment — reaches
// the file before the scene is torn down), then asks the world to rebuild its active scene at
// the end of this frame. A request while one is already pending (a double tap, or two
// buttons in one frame) does nothing and returns false, so a scene is reloaded once.
// The registries survive the reload (KeepForWholeRun.h); everything else is built afresh.
#pragma once

namespace engine {
class World;
}

namespace game {

bool RequestSceneReload(engine::World& world);

}  // namespace game
