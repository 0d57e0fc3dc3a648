#include "game/services/ServicesTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/services/AttributionAgent.h"
#include "game/services/SDKManager.h"

namespace game {

void RegisterServicesTypes(engine::TypeRegistry& registry) {
    registry.Register<SDKManager>("SDKManager");
    // Made by GameServices at run time; registered so that a copy of its object keeps it.
    registry.Register<AttributionAgent>("AttributionAgent");
}

}  // namespace game
