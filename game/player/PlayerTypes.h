// Registration of the player's component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers the player's parts (PlayerController, PlayerState, PlayerThrowBar, PlayerRun,
// PlayerThrowOutcome, PlayerFight), PathCylinderController and the two muscle drivers
// (PlayerMuscleController, PlayerMuscleControllerLvlup), and adds the "player" section of the
// runner's state.
void RegisterPlayerTypes(engine::TypeRegistry& registry);

}  // namespace game
