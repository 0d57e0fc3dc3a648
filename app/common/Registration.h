// Registers every component type content may name: the engine's and the game's. Every
// command calls it before it loads content.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace app {

// Safe to call more than once.
void RegisterAllTypes(engine::TypeRegistry& registry);

}  // namespace app
