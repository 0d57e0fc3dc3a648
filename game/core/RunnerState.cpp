/*
 * Collects named state sections in one program-wide map and, when the runner asks for state, calls
 * each with the world to build a single JSON object.
 */
#include "game/core/RunnerState.h"

#include "engine/runtime/RunnerHooks.h"

#include <map>
#include <string>

namespace game {

namespace {
std::map<std::string, RunnerState::Section>& Sections() {
    static std::map<std::string, RunnerState::Section> sections;
    return sections;
}
}  // namespace

void RunnerState::SetSection(const std::string& name, Section section) { Sections()[name] = std::move(section); }

nlohmann::json RunnerState::Build(engine::World& world) {
    nlohmann::json state = nlohmann::json::object();
    // A name registered with an empty function still appears, with the value null.
    for (auto& [name, section] : Sections()) state[name] = section ? section(world) : nlohmann::json();
    return state;
}

void InstallRunnerState() {
    engine::RunnerHooks::SetStateProvider([](engine::World& world) { return RunnerState::Build(world); });
}

}  // namespace game
