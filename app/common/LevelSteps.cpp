/*
 * Defines three header words for step scripts that set the saved record before the scene loads,
 * and converts between those words and a typed record. LevelSteps registers a parser for each
 * word, which checks its argument and stores it as text in the step. SavedRecordOf turns the
 * stored text into values, and HeaderWordsOf writes such values out as words again. The
 * environment list goes through one shared parser in both checking and reading, so the two accept
 * the same spellings.
 */
#include "app/common/LevelSteps.h"

#include "engine/content/TypeRegistry.h"

#include <charconv>
#include <limits>

namespace app {

namespace {
constexpr const char* kSavedLevel = "saved-level";
constexpr const char* kSavedMoney = "saved-money";
constexpr const char* kSavedEnvironments = "saved-environments";
constexpr std::string_view kNone = "none";

// "none", or environment names joined by commas; false at the first name that is not one.
bool ParseEnvironments(std::string_view text, std::vector<game::Environment>& out, std::string& bad) {
    // On failure `out` keeps the names read before the bad one, so callers use it only when the
    // result is true.
    out.clear();
    // Only the whole text counts as "none"; inside a list such as "none,x" it is looked up as an
    // environment name.
    if (text == kNone) return true;
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view name = text.substr(0, comma);
        game::Environment e{};
        if (!engine::EnumFromName(name, e)) {
            bad = std::string(name);
            return false;
        }
        out.push_back(e);
        // This must come before the cut below: npos + 1 wraps to 0, so nothing would be removed
        // and the last name would be read forever.
        if (comma == std::string_view::npos) return true;
        text.remove_prefix(comma + 1);
    }
}
}  // namespace

engine::StepScript LevelSteps() {
    engine::StepScript steps;
    steps.AddHeader({kSavedLevel, "N", "the saved record's current level before the scene loads (as --saved-level)",
                     engine::StepWord::Group::Header,
                     [](const std::vector<std::string_view>& a, engine::Step& s) {
                         int64_t level = 0;
                         std::string e = engine::StepScript::ReadWhole(a[0], level, 0, kMaxSavedLevel, "a level number");
                         // An empty error string means success, and only then is the value set.
                         if (e.empty()) s.value = std::to_string(level);
                         return e;
                     }});
    steps.AddHeader({kSavedMoney, "N", "the saved record's money before the scene loads",
                     engine::StepWord::Group::Header,
                     [](const std::vector<std::string_view>& a, engine::Step& s) {
                         int64_t money = 0;
                         // The upper bound matches the int32_t that SavedRecordOf reads the amount
                         // into.
                         std::string e = engine::StepScript::ReadWhole(a[0], money, 0, std::numeric_limits<int32_t>::max(),
                                                                       "an amount of money");
                         if (e.empty()) s.value = std::to_string(money);
                         return e;
                     }});
    steps.AddHeader({kSavedEnvironments, "LIST",
                     "the saved record's unlocked environments before the scene loads (names joined by commas, or none)",
                     engine::StepWord::Group::Header,
                     [](const std::vector<std::string_view>& a, engine::Step& s) {
                         std::vector<game::Environment> list;
                         std::string bad;
                         if (!ParseEnvironments(a[0], list, bad))
                             return "'" + bad + "' is not an environment (punchIslands, desertOfPower, forsetOfMight, or none)";
                         s.value = std::string(a[0]);
                         return std::string();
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
    if (auto it = header.words.find(kSavedMoney); it != header.words.end()) {
        int32_t money = 0;
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), money);
        record.money = money;
    }
    if (auto it = header.words.find(kSavedEnvironments); it != header.words.end()) {
        std::vector<game::Environment> list;
        std::string bad;
        // A list that does not parse leaves the field unset, which differs from "none", a set but
        // empty list.
        if (ParseEnvironments(it->second, list, bad)) record.environments = std::move(list);
    }
    return record;
}

std::vector<std::pair<std::string, std::string>> HeaderWordsOf(const SavedRecordHeader& record) {
    std::vector<std::pair<std::string, std::string>> words;
    // Tests whether a level is present, not its value, so level 0 still gives the word "0".
    if (record.level) words.emplace_back(kSavedLevel, std::to_string(*record.level));
    if (record.money) words.emplace_back(kSavedMoney, std::to_string(*record.money));
    if (record.environments) {
        std::string list;
        for (game::Environment e : *record.environments) list += (list.empty() ? "" : ",") + std::string(engine::EnumName(e));
        // An empty list is written as "none", which ParseEnvironments reads back as an empty list.
        words.emplace_back(kSavedEnvironments, list.empty() ? std::string(kNone) : list);
    }
    return words;
}

}  // namespace app
