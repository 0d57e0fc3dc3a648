#include "game/session/SessionTypes.h"

#include "engine/scene/World.h"
#include "game/core/RunnerState.h"
#include "game/save/PlayerData.h"
#include "game/session/Session.h"

namespace game {

void RegisterSessionTypes(engine::TypeRegistry&) {
    // The live record; null while the world has no open session.
    RunnerState::SetSection("saved", [](engine::World& world) -> nlohmann::json {
        Session* session = world.FindService<Session>();
        const SaveStore* saves = session ? session->saves() : nullptr;
        return saves ? SavedRecordState(saves->record()) : nlohmann::json();
    });
}

}  // namespace game
