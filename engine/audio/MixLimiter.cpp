// Per frame: the peak after the makeup gain sets a target gain (ceiling ÷ peak, or 1); the
// envelope follows a lower target at once and a higher one by a one-pole step of
// 1 − e^(−1 / (release × rate)); the frame is scaled by makeup × envelope and rounded.
#include "engine/audio/MixLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

MixLimiter::MixLimiter(float makeupGain, float ceiling, float releaseSeconds, int rate, int channels)
    : makeup_(std::max(makeupGain, 0.0f)),
      ceiling_(std::clamp(ceiling, 0.0f, 1.0f)),
      release_(1.0f - std::exp(-1.0f / std::max(releaseSeconds * float(std::max(rate, 1)), 1.0f))),
      channels_(std::max(channels, 1)) {}

void MixLimiter::Process(int16_t* samples, std::size_t frames) {
    constexpr float kFull = 32767.0f;
    const float limit = ceiling_ * kFull;
    for (std::size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * std::size_t(channels_);
        int peak = 0;
        for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::abs(int(frame[c])));
        const float loud = float(peak) * makeup_;
        const float target = loud > limit ? limit / loud : 1.0f;
        envelope_ = target < envelope_ ? target : envelope_ + (target - envelope_) * release_;
        const float gain = makeup_ * envelope_;
        for (int c = 0; c < channels_; ++c) {
            const float v = std::clamp(float(frame[c]) * gain, -limit, limit);
            frame[c] = static_cast<int16_t>(std::lround(v));
        }
    }
}

}  // namespace engine
