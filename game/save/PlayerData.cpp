/*
 * Turns a saved record into JSON with environments as names, keeping an absent list (null)
 * distinct from an empty one ([]), as the record itself does.
 */
#include "game/save/PlayerData.h"

#include <string>

namespace game {

nlohmann::json SavedRecordState(const PlayerData& record) {
    nlohmann::json environments;  // null: no list
    if (record.environmentsUnlocked) {
        environments = nlohmann::json::array();
        for (Environment e : *record.environmentsUnlocked) environments.push_back(std::string(engine::EnumName(e)));
    }
    return {{"currentLevel", record.currentLevel},
            {"currentMoney", record.currentMoney},
            {"environmentsUnlocked", environments}};
}

}  // namespace game
