// Short vibration pulses for a world: the feel half of the feedback the game fires and forgets.
//
// Model: a world service. Pulse(strength, seconds) asks the backend for one rumble of that
// strength (0..1) and length (real seconds, at most kMaxSeconds). The backend is a trace
// backend until the program installs another: it reports each pulse to the runner's trace
// as {"event":"haptic","args":[strength, seconds]} and touches no device; SdlRumble
// (engine/audio_sdl) drives a phone's vibrator or a controller's motors, and does nothing on a
// machine that has neither. Nothing pulses while disabled (the player's switch) or while the
// application is paused.
//
// Not here: patterns, continuous effects, force feedback beyond a rumble.
#pragma once

#include "engine/scene/World.h"

#include <memory>

namespace engine {

class HapticBackend {
public:
    virtual ~HapticBackend() = default;
    virtual void Pulse(float strength, float seconds) = 0;
};

class TraceHapticBackend : public HapticBackend {
public:
    void Pulse(float strength, float seconds) override;
};

class Haptics : public WorldService {
public:
    static constexpr float kMaxSeconds = 1.0f;

    explicit Haptics(World& world);
    ~Haptics() override;

    void SetBackend(std::unique_ptr<HapticBackend> backend);
    void Pulse(float strength, float seconds);

    void SetEnabled(bool on) { enabled_ = on; }
    bool enabled() const { return enabled_; }
    int pulses() const { return pulses_; }  // pulses sent to the backend so far

    void OnApplicationPause(bool paused) override { paused_ = paused; }

private:
    std::unique_ptr<HapticBackend> backend_;
    bool enabled_ = true, paused_ = false;
    int pulses_ = 0;
};

}  // namespace engine
