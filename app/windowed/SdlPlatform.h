// What the app takes from SDL for the platform services of engine/platform: the per-user data
// directory and the application's background / foreground notifications. The engine core
// does not link SDL; the window code feeds these into engine::DataDirectory and
// engine::PauseReporter.
#pragma once

#include <optional>
#include <string>

union SDL_Event;

namespace app {

// SDL's per-user writable directory for the game ("~/.local/share/flexfling" on Linux, the
// app's internal storage on Android), without a trailing separator; empty if SDL has none.
std::string SdlPrefPath();

// True if `event` says the application went to the background (or its window was minimised),
// false if it came back; nullopt for every other event. Repeats are harmless: PauseReporter
// passes on changes only.
std::optional<bool> PauseFromEvent(const SDL_Event& event);

}  // namespace app
