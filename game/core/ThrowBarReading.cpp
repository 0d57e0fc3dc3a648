/*
 * Picks the throw bar's value out of a traced raise, checking the arguments' shape first so a
 * missing or non-numeric one yields nullopt, not a JSON exception.
 */
#include "game/core/ThrowBarReading.h"

#include "game/core/GameEvents.h"

namespace game {

std::optional<float> ThrowBarReading(std::string_view event, const nlohmann::json& args) {
    if (event != GameEvents::OnThrowBarUpdate.name() || !args.is_array() || args.empty() || !args[0].is_number())
        return std::nullopt;
    return args[0].get<float>();
}

}  // namespace game
