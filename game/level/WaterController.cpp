/*
 * Maps the saved level to one of three sets of water colours, puts the physics floor under the
 * surface and passes on hits on the water.
 */
#include "game/level/WaterController.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/WaterSurface.h"
#include "game/core/GameEvents.h"
#include "engine/scene/World.h"
#include "game/session/Session.h"

namespace game {

Environment WaterController::EnvironmentForLevel(int currentLevel) {
    // The saved level is never negative; a negative one still lands on a valid world.
    int index = (currentLevel / kLevelsPerEnvironment) % kEnvironmentCount;
    // C++ division and remainder keep the sign: level -15 gives -15 / 10 = -1, then -1 % 3 = -1,
    // which becomes 2 here; level 34 gives 3 % 3 = 0.
    if (index < 0) index += kEnvironmentCount;
    return static_cast<Environment>(index);
}

void WaterController::SetupWaterColor() {
    const int level = world().Service<Session>().savedLevel();
    const std::optional<WaterColorConfig>* entry = waterColors.Find(EnvironmentForLevel(level));
    // Find gives null for an environment without an entry, and an entry may itself be empty, so
    // both are tested before the colours are read.
    if (!entry || !entry->has_value()) return;
    engine::WaterSurface* surface = GetComponent<engine::WaterSurface>();
    if (!surface) return;
    surface->shallowColor = (*entry)->shallowColor;
    surface->deepColor = (*entry)->deepColor;
    surface->horizonColor = (*entry)->horizonColor;
    surface->Apply();
}

void WaterController::OnStart() { world().Service<engine::PhysicsWorld>().SetFloor(transform().position().y - kSunkDepth); }

void WaterController::GetHitBy(Hitbox&, Hurtbox&) {
    if (!GameEvents::OnPlayerHitWater.empty()) GameEvents::OnPlayerHitWater.Raise(transform().position().y);
}

void WaterController::TriggerExitBy(Hitbox&, Hurtbox&) {}

}  // namespace game
