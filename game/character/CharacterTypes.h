// Registration of the characters' component types (see game/GameTypes.h): what the player,
// the enemies and the boss are built from.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers CharacterRig, PoseDriver, Fsm, JointAttachment, SkinColorController,
// EnemyController and BossController, and adds the "enemies" section of the runner's state.
void RegisterCharacterTypes(engine::TypeRegistry& registry);

}  // namespace game
