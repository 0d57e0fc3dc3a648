// Haptic pulses through SDL: a phone's vibrator or a desktop controller's rumble motors.
//
// Model: Open() takes the first haptic device that can rumble (on Android SDL exposes the
// vibrator as one), or else the first game controller with rumble; with neither it returns
// null and the game keeps its silent default, so a machine without a motor simply feels
// nothing. Each pulse is one rumble of the given strength and length; a new pulse replaces
// one still running.
//
// Not here: hot-plugging (the device present at start is used), haptic effects beyond rumble.
#pragma once

#include "engine/audio/Haptics.h"

#include <memory>

struct _SDL_Haptic;
typedef struct _SDL_Haptic SDL_Haptic;
struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace engine {

class SdlRumble : public HapticBackend {
public:
    static std::unique_ptr<SdlRumble> Open();
    ~SdlRumble() override;
    void Pulse(float strength, float seconds) override;

private:
    SdlRumble() = default;
    SDL_Haptic* haptic_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    unsigned subsystems_ = 0;
};

}  // namespace engine
