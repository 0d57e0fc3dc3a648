// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers EnvironmentStyle, GemController, TerrainModifier, WaterController and the
// obstacles (HazardController, Mover,
// Rotater, Saw), and adds the "obstacles" section of the runner state.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
