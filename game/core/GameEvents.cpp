#include "game/core/GameEvents.h"

#include "game/core/SaveLoadManager.h"

#include <limits>

namespace game {

namespace {
// The end of an attempt is a save point: every handler of the end event has banked its
// changes (level, money) in the record by the time the raise returns.
void SaveAfterAttempt() {
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->SaveGame();
}

int32_t SavedLevel() {
    SaveLoadManager* manager = SaveLoadManager::Instance();
    return manager ? manager->GetPlayerData().currentLevel : 0;
}
}  // namespace

void GameEvents::InvokeLevelStartedEvent() { OnLevelStarted.Raise(SavedLevel()); }

void GameEvents::InvokeLevelCompletedEvent() {
    int32_t completed = SavedLevel();
    // The last level the record can count stays the level played from then on.
    const int32_t next = completed < std::numeric_limits<int32_t>::max() ? completed + 1 : completed;
    if (SaveLoadManager* manager = SaveLoadManager::Instance()) manager->GetPlayerData().currentLevel = next;
    OnLevelCompleted.Raise(completed, 0);
    SaveAfterAttempt();
}

void GameEvents::InvokeLevelFailedEvent() {
    OnLevelFailed.Raise(SavedLevel(), 0);
    SaveAfterAttempt();
}

}  // namespace game
