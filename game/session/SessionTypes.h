// Registers what the session folder adds to the game: the "saved" section of `sim --state`.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void RegisterSessionTypes(engine::TypeRegistry& registry);

}  // namespace game
