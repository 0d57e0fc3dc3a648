/*
 * Picks one rumble device in Open() and sends each Pulse() to it. subsystems_ collects the SDL
 * subsystems that came up, so the destructor closes the device first and then gives back just
 * those, even when Open() found nothing to keep.
 */
#include "engine/audio_sdl/SdlRumble.h"

#include <SDL.h>

#include <cmath>

namespace engine {

std::unique_ptr<SdlRumble> SdlRumble::Open() {
    std::unique_ptr<SdlRumble> r(new SdlRumble());
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        r->subsystems_ |= SDL_INIT_HAPTIC;
        for (int i = 0; i < SDL_NumHaptics() && !r->haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            // A device is kept only if it opens, supports rumble and initialises it; otherwise it
            // is closed and the search goes on.
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) r->haptic_ = h;
            else if (h) SDL_HapticClose(h);
        }
    }
    if (!r->haptic_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        r->subsystems_ |= SDL_INIT_GAMECONTROLLER;
        for (int i = 0; i < SDL_NumJoysticks() && !r->controller_; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (c && SDL_GameControllerHasRumble(c) == SDL_TRUE) r->controller_ = c;
            else if (c) SDL_GameControllerClose(c);
        }
    }
    if (!r->haptic_ && !r->controller_) return nullptr;  // the destructor gives the subsystems back
    return r;
}

SdlRumble::~SdlRumble() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (controller_) SDL_GameControllerClose(controller_);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

void SdlRumble::Pulse(float strength, float seconds) {
    const auto ms = static_cast<Uint32>(std::lround(seconds * 1000.0f));
    if (haptic_) {
        SDL_HapticRumblePlay(haptic_, strength, ms);
    } else if (controller_) {
        // Scales a strength of 0..1 to the 16-bit motor range, so 0.5 becomes 32768, the same for
        // both motors.
        const auto level = static_cast<Uint16>(std::lround(strength * 0xFFFF));
        SDL_GameControllerRumble(controller_, level, level, ms);
    }
}

}  // namespace engine
