// PlayerData: the saved record of the player's progress, owned by the run's SaveStore.
//
// Other parts change it in place through the session (Session::record()):
// currentLevel advances when a level is completed (it never decreases), currentMoney grows
// with the money banked, environmentsUnlocked gets the environments announced as unlocked.
// The list may be absent (a record written before any environment was announced); whoever
// first needs it creates it empty. The record has no defaults beyond 0, 0 and no list: the
// first run's record is the one authored on SaveLoadManager (content/session.json).
// On disk: see SaveFileCodec.h. In content: {"currentLevel": 0, "currentMoney": 0,
// "environmentsUnlocked": []} (null or absent list = no list).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "game/core/GameEnums.h"
#include "game/core/OptionalField.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace game {

struct PlayerData {
    int32_t currentLevel = 0;  // 0-based index of the level being played
    int32_t currentMoney = 0;
    std::optional<std::vector<Environment>> environmentsUnlocked;

    bool operator==(const PlayerData&) const = default;

    static void Describe(engine::TypeBuilder<PlayerData>& t) {
        t.Field("currentLevel", &PlayerData::currentLevel)
            .Field("currentMoney", &PlayerData::currentMoney)
            .Field("environmentsUnlocked", &PlayerData::environmentsUnlocked);
    }
};

// The record as `sim --state` shows it (the "saved" section):
//     {"currentLevel": 0, "currentMoney": 0, "environmentsUnlocked": []}
// environmentsUnlocked is null while the record has no list; its values are names.
nlohmann::json SavedRecordState(const PlayerData& record);

}  // namespace game
