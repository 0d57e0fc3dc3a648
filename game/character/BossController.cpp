/*
 * Runs the enemy's creation, then shows one child of the look container, picked from the session's
 * saved level. The choice is made at creation only.
 */
#include "game/character/BossController.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/session/Session.h"

namespace game {

void BossController::OnCreate() {
    EnemyController::OnCreate();
    ActivateBossGraphic();
}

int32_t BossController::LookIndex(int32_t currentLevel, int32_t lookCount) {
    if (lookCount <= 0) return -1;
    // The remainder takes the sign of currentLevel: with 3 looks, level 7 gives 1, while level -1
    // gives -1 and ends as 2.
    int32_t i = currentLevel % lookCount;
    return i < 0 ? i + lookCount : i;  // a damaged negative record still picks a look
}

void BossController::ActivateBossGraphic() {
    engine::Object* container = bossGraphicContainer.Get();
    if (!container) return;
    const auto& looks = container->children();
    const int32_t shown = LookIndex(world().Service<Session>().savedLevel(), static_cast<int32_t>(looks.size()));
    for (std::size_t i = 0; i < looks.size(); ++i) looks[i]->SetActive(static_cast<int32_t>(i) == shown);
}

}  // namespace game
