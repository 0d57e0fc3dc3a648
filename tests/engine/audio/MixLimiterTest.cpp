// The mix's peak limiter on made-up buffers: quiet sound gets its headroom back unchanged,
// a sum that would clip is held under the ceiling from its first frame, both channels share
// one gain, and the gain comes back after the burst.
#include "engine/audio/MixLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace engine {
namespace {

constexpr int kRate = 44100;

// A stereo sine of `amplitude` (sample units) at 440 Hz, `seconds` long; the right channel at
// `rightShare` of the left.
std::vector<int16_t> Tone(float amplitude, float seconds, float rightShare = 1.0f) {
    std::vector<int16_t> s;
    for (int f = 0; f < int(seconds * kRate); ++f) {
        const float v = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * float(f) / kRate);
        s.push_back(int16_t(std::lround(v)));
        s.push_back(int16_t(std::lround(v * rightShare)));
    }
    return s;
}
int Peak(const std::vector<int16_t>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(MixLimiter, WhatFitsComesBackWithItsHeadroomAndWhatWouldClipIsHeldUnderTheCeiling) {
    struct Case {
        const char* what;
        float amplitude;  // of the summed mix, as mixed with headroom
        int expectedPeak; // after the limiter, within 1
    };
    const float ceiling = 0.89f * 32767.0f;
    const Case cases[] = {
        {"quiet: twice as loud, untouched", 4000.0f, 8000},
        {"just under the ceiling", 14500.0f, 29000},
        {"a sum that would be 150 % of full scale", 24576.0f, int(ceiling)},
        {"a sum clamped at full scale by the mixer", 32767.0f, int(ceiling)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(2.0f, 0.89f, 0.08f, kRate, 2);
        std::vector<int16_t> s = Tone(c.amplitude, 0.2f);
        limiter.Process(s.data(), s.size() / 2);
        EXPECT_NEAR(Peak(s), c.expectedPeak, 1.5);
        EXPECT_LE(Peak(s), int(ceiling) + 1) << "never over the ceiling, from the first frame";
    }
}

TEST(MixLimiter, BothChannelsShareOneGainAndItRecoversAfterTheBurst) {
    MixLimiter limiter(2.0f, 0.89f, 0.08f, kRate, 2);
    std::vector<int16_t> burst = Tone(30000.0f, 0.1f, 0.5f);
    const std::vector<int16_t> in = burst;
    limiter.Process(burst.data(), burst.size() / 2);
    EXPECT_LT(limiter.reduction(), 0.6f) << "turned down";
    // The right channel keeps its half of the left where both are large.
    for (std::size_t f = 100; f < burst.size() / 2; ++f) {
        if (std::abs(in[2 * f]) > 10000) {
            EXPECT_NEAR(double(burst[2 * f + 1]) / burst[2 * f], 0.5, 0.01) << "frame " << f;
        }
    }
    // Half a second of quiet: the gain is back and the quiet plays at twice its level.
    std::vector<int16_t> quiet = Tone(3000.0f, 0.5f);
    const int quietPeak = Peak(quiet, quiet.size() - 2 * 2000);
    limiter.Process(quiet.data(), quiet.size() / 2);
    EXPECT_GT(limiter.reduction(), 0.99f);
    EXPECT_NEAR(Peak(quiet, quiet.size() - 2 * 2000), 2 * quietPeak, 2 * quietPeak * 0.003) << "back within a few release times";
}

}  // namespace
}  // namespace engine
