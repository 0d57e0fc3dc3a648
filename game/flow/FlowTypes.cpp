/*
 * Makes LevelGenerator known to the type registry under the name "LevelGenerator".
 */
#include "game/flow/FlowTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/flow/LevelGenerator.h"

namespace game {

void RegisterFlowTypes(engine::TypeRegistry& registry) { registry.Register<LevelGenerator>("LevelGenerator"); }

}  // namespace game
