#include "game/core/GameEvents.h"

#include "game/core/SaveLoadManager.h"

namespace game {

namespace {
int32_t SavedLevel() {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    return manager ? manager->GetPlayerData().currentLevel : 0;
}
}  // namespace

void GameEvents::InvokeLevelStartedEvent() { OnLevelStarted.Raise(SavedLevel()); }

void GameEvents::InvokeLevelCompletedEvent() {
    int32_t completed = SavedLevel();
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->GetPlayerData().currentLevel = completed + 1;
    OnLevelCompleted.Raise(completed, 0);
}

void GameEvents::InvokeLevelFailedEvent() { OnLevelFailed.Raise(SavedLevel(), 0); }

}  // namespace game
