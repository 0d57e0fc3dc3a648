// The step language of the level runs (sim, shot, solve, the recordings of play): the
// engine's steps (StepScript.h) and the header steps of the game's saved record, which set
// up the record before the scene loads:
//   saved-level N          the saved record's current level (0 to kMaxSavedLevel)
//   saved-money N          its money (0 to the 32-bit top)
//   saved-environments L   its unlocked environments: names joined by commas, or "none"
// A recording of play writes them all (PlayRecording.h) and a replay reads them back
// (SavedRecordOf), so a session replays on the record it began with and ends where it ended
// (the money a level banks, the worlds it unlocks). A script without one of them keeps what
// the save file holds for that field: recordings made before the money and environments
// were written replay as they did.
#pragma once

#include "engine/headless/StepScript.h"
#include "game/core/GameEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

inline constexpr int64_t kMaxSavedLevel = int64_t(1) << 30;

// What a script's header says of the saved record; unset where it says nothing.
struct SavedRecordHeader {
    std::optional<int> level;                                        // saved-level N
    std::optional<int32_t> money;                                    // saved-money N
    std::optional<std::vector<game::Environment>> environments;     // saved-environments L
};

engine::StepScript LevelSteps();

// The saved-record words of `header` (from a script LevelSteps() parsed).
SavedRecordHeader SavedRecordOf(const engine::ScriptHeader& header);
// The header words that say `record`, in the order a recording writes them.
std::vector<std::pair<std::string, std::string>> HeaderWordsOf(const SavedRecordHeader& record);

}  // namespace app
