// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers CircularMultiplierController, CircularMultiplierZone, GateController,
// TerrainModifier and WaterController.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
