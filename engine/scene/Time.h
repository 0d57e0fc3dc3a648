// Frame time as components read it.
//
// Model: `deltaTime` is the last frame's real delta times the global `timeScale` (seconds of
// game time); `unscaledDeltaTime` is the real delta; `smoothDeltaTime` follows deltaTime with
// an exponential filter so that camera-like smoothing does not jitter on uneven frames.
// `time` and `unscaledTime` accumulate them (double, so long sessions keep precision).
#pragma once

#include <cstdint>

namespace engine {

// Seconds by which a sum of frame deltas may fall short of the time it stands for. Float
// deltas such as 1/50 s do not add up exactly, so a wait, delay or duration counts as over
// once the time left is within this slack: 0.6 s at 50 frames per second end on frame 30,
// not 31.
inline constexpr double kTimeSlack = 1e-6;

struct Time {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float timeScale = 1.0f;  // 0 freezes game time; real-time waits and tweens still run
    double time = 0.0;
    double unscaledTime = 0.0;
    uint64_t frameCount = 0;  // frames begun so far; the first frame is 1

    // Starts a new frame of `realDelta` seconds.
    void Advance(float realDelta) {
        ++frameCount;
        unscaledDeltaTime = realDelta;
        deltaTime = realDelta * timeScale;
        smoothDeltaTime = frameCount == 1 ? deltaTime : smoothDeltaTime + (deltaTime - smoothDeltaTime) * 0.2f;
        time += deltaTime;
        unscaledTime += realDelta;
    }
};

}  // namespace engine
