#include "engine/runtime/PauseReporter.h"

#include "engine/scene/World.h"

namespace engine {

bool PauseReporter::SetPaused(bool paused) {
    if (paused == paused_) return false;
    // Stored before the report, so a nested call with the same value returns false.
    paused_ = paused;
    world_.NotifyApplicationPause(paused);
    return true;
}

}  // namespace engine
