// Registers the save folder's component types.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void RegisterSaveTypes(engine::TypeRegistry& registry);

}  // namespace game
