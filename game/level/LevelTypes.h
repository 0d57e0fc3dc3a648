// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers CircularMultiplierController, CircularMultiplierZone, EnvironmentStyle,
// GateController, GemController, TerrainModifier and WaterController, and adds the runner
// state's "gates" and "ringTargets" sections.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
