/*
 * Rejects, while content loads, an authored first-run record that the save encoder would refuse,
 * naming the member at fault under "playerData".
 */
#include "game/save/SaveLoadManager.h"

#include "game/save/SaveFileCodec.h"

#include <optional>

namespace game {

bool SaveLoadManager::CheckFields(engine::LoadContext& ctx) {
    const std::optional<SaveFileCodec::Problem> problem = SaveFileCodec::FindProblem(playerData);
    if (!problem) return true;
    engine::FieldScope scope(ctx, "playerData");
    return engine::CheckField(ctx, false, problem->field, problem->what + " (the save file cannot hold it)");
}

}  // namespace game
