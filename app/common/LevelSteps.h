// The step language of the level runs (sim, shot, solve, the recordings of play): the
// engine's steps (StepScript.h) and the header steps of the game's saved record, which set
// up the record before the scene loads:
//   saved-level N   the saved record's current level (0 to kMaxSavedLevel)
// A recording of play writes them (PlayRecording.h) and a replay reads them back
// (SavedRecordOf), so a session replays on the record it began with. The record's other
// fields join as words of their own here, each with its parser.
#pragma once

#include "engine/headless/StepScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

inline constexpr int64_t kMaxSavedLevel = int64_t(1) << 30;

// What a script's header says of the saved record; unset where it says nothing.
struct SavedRecordHeader {
    std::optional<int> level;  // saved-level N
};

engine::StepScript LevelSteps();

// The saved-record words of `header` (from a script LevelSteps() parsed).
SavedRecordHeader SavedRecordOf(const engine::ScriptHeader& header);
// The header words that say `record`, in the order a recording writes them.
std::vector<std::pair<std::string, std::string>> HeaderWordsOf(const SavedRecordHeader& record);

}  // namespace app
