/*
 * Converts SDL's path buffer and event codes into standard C++ values; neither function keeps
 * state between calls.
 */
#include "app/windowed/SdlPlatform.h"

#include <SDL.h>

namespace app {

// Trailing slashes go, so "/data/app/" gives "/data/app", but a lone "/" stays: stripped to empty,
// it would read as no directory.
std::string SdlPrefPath() {
    char* path = SDL_GetPrefPath("", "flexfling");
    if (!path) return {};
    std::string out(path);
    SDL_free(path);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::optional<bool> PauseFromEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND: return true;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND: return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) return true;
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) return false;
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace app
