// Registers every game component type that content files may name, and installs the game's
// hooks into the headless runner (the --state sections).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Safe to call more than once. Each subsystem registers its own types here, one line each.
void RegisterGameTypes(engine::TypeRegistry& registry);

}  // namespace game
