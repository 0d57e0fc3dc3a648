// SaveLoadManager: the authored first-run record, in content/session.json. The session set-up
// (Session::Open) hands it to the run's SaveStore, which plays with it until the save file
// says otherwise; the component itself does nothing at run time.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/save/PlayerData.h"

namespace game {

class SaveLoadManager : public engine::Component {
public:
    // The record a first run starts with (no save file yet).
    PlayerData playerData;

    // The authored record must be one the save file can hold.
    bool CheckFields(engine::LoadContext& ctx);

    static void Describe(engine::TypeBuilder<SaveLoadManager>& t) {
        t.Field("playerData", &SaveLoadManager::playerData);
    }
};

}  // namespace game
