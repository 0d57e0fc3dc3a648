// Registration of the level flow's component types (see game/GameTypes.h): what builds a
// level and moves from one level to the next.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers LevelGenerator.
void RegisterFlowTypes(engine::TypeRegistry& registry);

}  // namespace game
