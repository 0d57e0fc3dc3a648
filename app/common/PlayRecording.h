// The half of `flexfling play --record FILE` that needs no window: opening the recording and
// starting it on the loaded level scene. The play command calls these around its window;
// tests call them around a headless world driven by the same FixedStepLoop.
//
// OpenPlayRecording() takes the content's checksum and opens the file (both before any window
// opens, so a bad path or unreadable content is reported at once). BeginPlayRecording() writes
// the header once the scene has loaded: the seed, the loop's step, the saved record's level as
// the session found it (LevelSteps.h: saved-level, the level a replay plays), the checksum, and a comment
// with the content folder and the rest of the saved record; then the recorder observes the
// loop.
#pragma once

#include "app/common/Commands.h"
#include "engine/headless/StepRecorder.h"
#include "engine/runtime/FixedStepLoop.h"

#include <memory>
#include <string>

namespace engine {
class World;
}

namespace app {

// The recorder for options.recordFile, or null with `error` (for "flexfling play: --record: ").
std::unique_ptr<engine::StepRecorder> OpenPlayRecording(const Options& options, std::string& checksum, std::string& error);

void BeginPlayRecording(engine::StepRecorder& recorder, engine::World& world, engine::FixedStepLoop& loop,
                        const Options& options, const std::string& checksum);

}  // namespace app
