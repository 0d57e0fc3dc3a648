#include "app/common/LevelSteps.h"

#include <charconv>

namespace app {

namespace {
constexpr const char* kSavedLevel = "saved-level";
}  // namespace

engine::StepScript LevelSteps() {
    engine::StepScript steps;
    steps.AddHeader({kSavedLevel, "N", "the saved record's current level before the scene loads (as --saved-level)",
                     engine::StepWord::Group::Header,
                     [](const std::vector<std::string_view>& a, engine::Step& s) {
                         int64_t level = 0;
                         std::string e = engine::StepScript::ReadWhole(a[0], level, 0, kMaxSavedLevel, "a level number");
                         if (e.empty()) s.value = std::to_string(level);
                         return e;
                     }});
    return steps;
}

SavedRecordHeader SavedRecordOf(const engine::ScriptHeader& header) {
    SavedRecordHeader record;
    if (auto it = header.words.find(kSavedLevel); it != header.words.end()) {
        // Written back by the parser above: a whole number in range.
        int level = 0;
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), level);
        record.level = level;
    }
    return record;
}

std::vector<std::pair<std::string, std::string>> HeaderWordsOf(const SavedRecordHeader& record) {
    std::vector<std::pair<std::string, std::string>> words;
    if (record.level) words.emplace_back(kSavedLevel, std::to_string(*record.level));
    return words;
}

}  // namespace app
