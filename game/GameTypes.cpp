#include "game/GameTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/core/CoreTypes.h"

namespace game {

void RegisterGameTypes(engine::TypeRegistry& registry) {
    RegisterCoreTypes(registry);
}

}  // namespace game
