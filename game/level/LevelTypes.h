// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers CircularMultiplierController, CircularMultiplierZone, EnvironmentStyle,
// GateController, GemController, TerrainModifier, WaterController, the obstacles
// (HazardController, Mover, Rotater, Saw), EnemyController, BossController, CubeMultiplier
// and FinalMinigame, and adds the runner state's "gates", "ringTargets", "obstacles",
// "enemies" and "minigame" sections.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
