/*
 * Saves, then requests a reload of the active scene; without a SaveLoadManager instance the reload
 * goes ahead unsaved.
 */
#include "game/flow/SceneReload.h"

#include "engine/scene/World.h"
#include "game/core/SaveLoadManager.h"

namespace game {

bool RequestSceneReload(engine::World& world) {
    if (!world.pendingScene().empty()) return false;
    if (SaveLoadManager* saves = SaveLoadManager::Instance()) saves->SaveGame();
    world.LoadScene(world.activeScene());
    return true;
}

}  // namespace game
