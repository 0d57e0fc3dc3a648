// Registers the overlay components of the level scene (HUD, level start, tutorial, money
// counter, end screens, progression bars), the operations their buttons call, and their
// `--state` sections ("overlays", "money").
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void RegisterOverlayTypes(engine::TypeRegistry& registry);

}  // namespace game
