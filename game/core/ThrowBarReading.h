// How a headless runner's `throw` step reads this game's throw bar from the trace.
//
// The player reports the bar every held frame as OnThrowBarUpdate(value) (0..1); the runner
// sees each raise as the event's name and its arguments rendered as JSON (GameEvent.h), and
// the program that sets the runner up hands it this function (RunnerSettings::throwBar).
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace game {

// The bar's value if the raise is OnThrowBarUpdate, nullopt for every other event.
std::optional<float> ThrowBarReading(std::string_view event, const nlohmann::json& args);

}  // namespace game
