// The game's answer to `flexfling sim --state`: a JSON object with one section per part of
// the game, built from the world at the end of a run.
//
// InstallRunnerState() (called by RegisterGameTypes) installs the provider in
// engine::RunnerHooks. Each part adds its section, once, when its types are registered (the
// session adds "saved", the live record):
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

class RunnerState {
public:
    using Section = std::function<nlohmann::json(engine::World&)>;

    // Adds the section `name`, or replaces the one already there.
    static void SetSection(const std::string& name, Section section);
    // Every section, by name.
    static nlohmann::json Build(engine::World& world);
};

// Installs the state provider and the core's section. Safe to call more than once.
void InstallRunnerState();

}  // namespace game
