#include "game/flow/LevelFlow.h"

#include "game/core/GameEvents.h"
#include "game/session/Session.h"

#include <cstdint>
#include <limits>

namespace game {

LevelFlow::LevelFlow(engine::World& world) : world_(world), session_(world.Service<Session>()) {}

void LevelFlow::StartLevel() { GameEvents::OnLevelStarted.Raise(session_.savedLevel()); }

void LevelFlow::CompleteLevel() {
    const int32_t completed = session_.savedLevel();
    const int32_t next = completed < std::numeric_limits<int32_t>::max() ? completed + 1 : completed;
    if (SaveStore* saves = session_.saves()) saves->record().currentLevel = next;
    GameEvents::OnLevelCompleted.Raise(completed, 0);
    // The end of an attempt is a save point: every handler of the end event has banked its
    // changes (level, money) in the record by the time the raise returns.
    session_.Save();
}

void LevelFlow::FailLevel() {
    GameEvents::OnLevelFailed.Raise(session_.savedLevel(), 0);
    session_.Save();
}

bool LevelFlow::Reload() {
    if (!world_.pendingScene().empty()) return false;
    session_.Save();
    world_.LoadScene(world_.activeScene());
    return true;
}

}  // namespace game
