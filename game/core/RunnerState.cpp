/*
 * Keeps named callbacks in one process-wide map and, when the runner asks for state, calls each
 * with the world to assemble a JSON object. Values are therefore read at that moment, not at
 * registration.
 */
#include "game/core/RunnerState.h"

#include "engine/runtime/RunnerHooks.h"
#include "game/core/PlayerData.h"
#include "game/core/SaveLoadManager.h"

#include <map>
#include <string>

namespace game {

namespace {
std::map<std::string, RunnerState::Section>& Sections() {
    // Built on first use, so a section can be registered whatever order other static objects are
    // initialised in.
    static std::map<std::string, RunnerState::Section> sections;
    return sections;
}
}  // namespace

void RunnerState::SetSection(const std::string& name, Section section) { Sections()[name] = std::move(section); }

nlohmann::json RunnerState::Build(engine::World& world) {
    nlohmann::json state = nlohmann::json::object();
    // Calling an empty std::function would throw, so such a section is written as null.
    for (auto& [name, section] : Sections()) state[name] = section ? section(world) : nlohmann::json();
    return state;
}

nlohmann::json RunnerState::SavedRecord(const PlayerData& record) {
    nlohmann::json environments;  // null: no list
    if (record.environmentsUnlocked) {
        // Made an array before the loop, so an empty list gives [] and stays distinct from null.
        environments = nlohmann::json::array();
        for (Environment e : *record.environmentsUnlocked) environments.push_back(std::string(engine::EnumName(e)));
    }
    return {{"currentLevel", record.currentLevel},
            {"currentMoney", record.currentMoney},
            {"environmentsUnlocked", environments}};
}

void InstallRunnerState() {
    RunnerState::SetSection("saved", [](engine::World&) -> nlohmann::json {
        SaveLoadManager* manager = SaveLoadManager::Instance();
        return manager ? RunnerState::SavedRecord(manager->GetPlayerData()) : nlohmann::json();
    });
    engine::RunnerHooks::SetStateProvider([](engine::World& world) { return RunnerState::Build(world); });
}

}  // namespace game
