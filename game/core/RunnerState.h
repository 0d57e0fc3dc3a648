// The game's answer to `flexfling sim --state`: a JSON object with one section per part of
// the game, built from the world at the end of a run.
//
// InstallRunnerState() (called by RegisterGameTypes) installs the provider in
// engine::RunnerHooks and adds the core's own section:
//     "saved": {"currentLevel": 0, "currentMoney": 0, "environmentsUnlocked": []}
// (the live record; environmentsUnlocked is null while the record has no list, its values
// are names; the whole section is null without a live SaveLoadManager).
// Other parts add theirs beside it, once, when their types are registered:
//     RunnerState::SetSection("player", [](engine::World& w) -> nlohmann::json { ... });
// Field names in a section are the game's own field names.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace game {

struct PlayerData;

class RunnerState {
public:
    using Section = std::function<nlohmann::json(engine::World&)>;

    // Adds the section `name`, or replaces the one already there.
    static void SetSection(const std::string& name, Section section);
    // Every section, by name.
    static nlohmann::json Build(engine::World& world);
    // The "saved" section's form of a record.
    static nlohmann::json SavedRecord(const PlayerData& record);
};

// Installs the state provider and the core's section. Safe to call more than once.
void InstallRunnerState();

}  // namespace game
