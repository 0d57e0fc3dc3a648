/*
 * Enters the core component classes in the type registry under their names, then installs the
 * runner's state provider.
 */
#include "game/core/CoreTypes.h"

#include "engine/content/TypeRegistry.h"
#include "game/core/GameDesign.h"
#include "game/core/GameDesignAsset.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "game/core/HurtboxAnimationEvent.h"
#include "game/core/LevelConfig.h"
#include "game/core/RunnerState.h"

namespace game {

void RegisterCoreTypes(engine::TypeRegistry& registry) {
    registry.Register<GameDesign>("GameDesign");
    registry.Register<GameDesignAsset>("GameDesignAsset");
    registry.Register<LevelConfig>("LevelConfig");
    registry.Register<Hitbox>("Hitbox");
    registry.Register<Hurtbox>("Hurtbox");
    registry.Register<HurtboxAnimationEvent>("HurtboxAnimationEvent");
    // This call takes no registry, so RegisterCoreTypes also has an effect outside the `registry`
    // it is given.
    InstallRunnerState();
}

}  // namespace game
