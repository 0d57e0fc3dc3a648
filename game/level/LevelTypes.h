// Registration of the level objects' component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers TerrainModifier, WaterController, EnemyController, BossController,
// CubeMultiplier and FinalMinigame, and adds the "enemies" and "minigame" state sections.
void RegisterLevelTypes(engine::TypeRegistry& registry);

}  // namespace game
