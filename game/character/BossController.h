// BossController: the enemy at the end of the final minigame. The player beats him whatever
// the levels (the boss fight), so he differs from an enemy only in his looks: one child of
// `bossGraphicContainer` per look (a crown, horns, a mask...), of which exactly one is shown,
// chosen by the saved current level: look (currentLevel mod lookCount), in child order, so
// successive levels cycle through them. With no children nothing is switched.
//
// Authored fields: the enemy's, and bossGraphicContainer.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Handle.h"
#include "game/character/EnemyController.h"

#include <cstdint>

namespace game {

class BossController : public EnemyController {
public:
    engine::ObjectHandle bossGraphicContainer;  // authored: one child per look

    void OnCreate() override;

    static void Describe(engine::TypeBuilder<BossController>& t) {
        DescribeEnemy(t);
        t.Field("bossGraphicContainer", &BossController::bossGraphicContainer);
    }

    // The look shown for saved level `currentLevel` among `lookCount` looks.
    static int32_t LookIndex(int32_t currentLevel, int32_t lookCount);

private:
    void ActivateBossGraphic();
};

}  // namespace game
