#include "game/level/LevelTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/level/CircularMultiplierController.h"
#include "game/level/CircularMultiplierZone.h"
#include "game/level/GateController.h"
#include "game/level/TerrainModifier.h"
#include "game/level/WaterController.h"

namespace game {

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    registry.Register<CircularMultiplierController>("CircularMultiplierController");
    registry.Register<CircularMultiplierZone>("CircularMultiplierZone");
    registry.Register<GateController>("GateController");
    registry.Register<TerrainModifier>("TerrainModifier");
    registry.Register<WaterController>("WaterController");
}

}  // namespace game
