// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers CircularMultiplierController, CircularMultiplierZone, EnvironmentStyle,
// GateController, GemController, TerrainModifier, WaterController and the obstacles
// (HazardController, Mover, Rotater, Saw), and adds the runner state's "gates",
// "ringTargets" and "obstacles" sections.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
