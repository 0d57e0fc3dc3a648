/*
 * Fills the given registry with the engine's types first, then the game's.
 */
#include "app/common/Registration.h"

#include "engine/EngineTypes.h"
#include "game/GameTypes.h"

namespace app {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    engine::RegisterEngineTypes(registry);
    game::RegisterGameTypes(registry);
}

}  // namespace app
