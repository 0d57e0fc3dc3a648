/*
 * Makes the character components known to the type registry by name and adds a JSON list of
 * enemies to the runner's state. The registration function is the single entry point; the list is
 * built separately, from whatever world is passed in at that time.
 */
#include "game/character/CharacterTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/BossController.h"
#include "game/character/CharacterRig.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/character/JointAttachment.h"
#include "game/character/PoseDriver.h"
#include "game/character/SkinColorController.h"
#include "game/core/RunnerState.h"

namespace game {

namespace {

// [{"name":"Enemy1","level":1,"active":true,"ragdoll":false,"boss":false}, ...] in creation
// order, inactive (vanished) enemies included.
nlohmann::json EnemiesSection(engine::World& world) {
    nlohmann::json out = nlohmann::json::array();
    for (const EnemyController* enemy : world.FindAll<EnemyController>(true)) {
        // The driver handle can be empty, for instance before the enemy's first frame; such an
        // enemy is reported as not a ragdoll. A boss is recognised by its dynamic type, since
        // BossController derives from EnemyController.
        const Fsm* driver = enemy->fsm.Get();
        out.push_back({{"name", enemy->object().name()},
                       {"level", enemy->Level()},
                       {"active", enemy->object().activeInHierarchy()},
                       {"ragdoll", driver && driver->isRagdoll()},
                       {"boss", dynamic_cast<const BossController*>(enemy) != nullptr}});
    }
    return out;
}

}  // namespace

void RegisterCharacterTypes(engine::TypeRegistry& registry) {
    registry.Register<CharacterRig>("CharacterRig");
    registry.Register<PoseDriver>("PoseDriver");
    registry.Register<Fsm>("Fsm");
    registry.Register<JointAttachment>("JointAttachment");
    registry.Register<SkinColorController>("SkinColorController");
    registry.Register<EnemyController>("EnemyController");
    registry.Register<BossController>("BossController");
    // Passes the function itself, not a finished list.
    RunnerState::SetSection("enemies", EnemiesSection);
}

}  // namespace game
