// A peak limiter for the final mix: loud overlaps are turned down, never clipped.
//
// Model: the mixer sums its voices with headroom (each voice at `1 / makeupGain` of its
// volume, so the sum stays inside the sample range where a clamp would clip); the limiter
// takes the summed 16-bit interleaved frames, gives them back `makeupGain` and keeps every
// frame's peak at or under `ceiling` (a fraction of full scale): when a frame would go over,
// the gain drops at once to what keeps it at the ceiling (no overshoot, so no sample ever
// reaches full scale) and then recovers toward 1 with the time constant `releaseSeconds`.
// All channels of a frame share one gain, so the stereo image stays where it is. Quiet
// passages come out exactly `makeupGain` times as loud as they went in (rounded).
// It is plain arithmetic on a buffer: the SDL mixer backend runs it on the mixer's thread,
// in its post-mix callback; nothing else touches it there.
//
// Not here: look-ahead, compression below the ceiling, formats other than 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

class MixLimiter {
public:
    MixLimiter(float makeupGain, float ceiling, float releaseSeconds, int rate, int channels);

    // Limits `frames` interleaved frames in place.
    void Process(int16_t* samples, std::size_t frames);
    // The gain reduction now in force: 1 when nothing is being limited.
    float reduction() const { return envelope_; }
    float makeupGain() const { return makeup_; }
    float ceiling() const { return ceiling_; }

private:
    float makeup_, ceiling_, release_;
    int channels_;
    float envelope_ = 1.0f;
};

}  // namespace engine
