#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/level/EnvironmentStyle.h"
#include "game/level/GemController.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"

namespace game {

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    registry.Register<EnvironmentStyle>("EnvironmentStyle");
    registry.Register<GemController>("GemController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
}

}  // namespace game
