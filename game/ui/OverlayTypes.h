// Registers the overlay components of the level scene (HUD, level start, tutorial).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void RegisterOverlayTypes(engine::TypeRegistry& registry);

}  // namespace game
