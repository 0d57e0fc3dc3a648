// Registration of the core services' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers GameDesign, GameDesignAsset, LevelConfig and the hit box family, and installs the
// runner's state provider.
void RegisterCoreTypes(engine::TypeRegistry& registry);

}  // namespace game
