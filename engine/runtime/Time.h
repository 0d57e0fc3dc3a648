// Frame time as components read it.
//
// Model: `deltaTime` is the last frame's real delta times the global `timeScale` (seconds of
// game time); `unscaledDeltaTime` is the real delta; `smoothDeltaTime` follows deltaTime with
// an exponential filter so that camera-like smoothing does not jitter on uneven frames.
// `time` and `unscaledTime` accumulate them (double, so long sessions keep precision).
#pragma once

#include <cstdint>

namespace engine {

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
