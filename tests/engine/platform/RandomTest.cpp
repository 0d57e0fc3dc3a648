/*
 * Checks the seeded random generator through its static interface: repeatability, the closed unit
 * interval, float ranges and half-open int ranges. The generator's state is shared by all the
 * tests, so each one seeds it before drawing and gets the same numbers whatever ran before it.
 */
#include "engine/platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

using engine::Random;

namespace {

// A mixed sequence of every kind of draw, so a change in any conversion shows up.
std::vector<double> Draws(uint64_t seed) {
    Random::Seed(seed);
    std::vector<double> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(Random::Value());
        out.push_back(Random::Range(-3.0f, 7.0f));
        // The int arguments pick the integer overload, so results run from -5 to 4. Floats and
        // ints both convert to double exactly, which lets whole sequences be compared with ==.
        out.push_back(Random::Range(-5, 5));
    }
    return out;
}

}  // namespace

TEST(Random, SameSeedSameSequenceDifferentSeedDifferent) {
    EXPECT_EQ(Draws(7), Draws(7));
    EXPECT_NE(Draws(7), Draws(8));
    // Seeding again restarts the sequence even after draws.
    Random::Seed(7);
    const float first = Random::Value();
    Random::Value();
    Random::Seed(7);
    EXPECT_EQ(Random::Value(), first);
}

TEST(Random, ValueStaysInZeroToOneAndReachesBothEnds) {
    Random::Seed(12345);
    bool sawZero = false, sawOne = false;
    float lo = 1.0f, hi = 0.0f;
    double sum = 0;
    // 2^27 draws give about 8 expected hits per end; the loop stops as soon as both were seen.
    const long draws = 1L << 27;  // the ends each have a 1 in 2^24 chance per draw
    long n = 0;
    for (; n < draws && !(sawZero && sawOne); ++n) {
        const float v = Random::Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sawZero |= v == 0.0f;
        sawOne |= v == 1.0f;
        sum += v;
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
    // The loop may stop early, so the mean divides by n, the draws really made.
    EXPECT_NEAR(sum / static_cast<double>(n), 0.5, 0.01);
}

TEST(Random, FloatRangeStaysWithinBoundsInEitherOrder) {
    struct Case { float a, b; };
    // With 5..5 both bounds coincide, so the result must be exactly 5.
    for (Case c : {Case{-2.0f, 2.0f}, Case{2.0f, -2.0f}, Case{5.0f, 5.0f}, Case{0.0f, 1e-3f}, Case{-1e6f, 1e6f}}) {
        Random::Seed(3);
        const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        for (int i = 0; i < 10000; ++i) {
            const float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo) << c.a << ".." << c.b;
            ASSERT_LE(v, hi) << c.a << ".." << c.b;
        }
    }
}

TEST(Random, IntRangeIsHalfOpenAndCoversEveryValue) {
    Random::Seed(99);
    std::array<int, 10> counts{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[static_cast<std::size_t>(v)];
    }
    // 10000 expected per value, give or take 1000; the standard deviation is only about 95.
    for (int c : counts) EXPECT_NEAR(c, draws / 10, draws / 100);

    // expectHi is inclusive: -5..-2 may yield at most -3.
    struct Case { int min, max, expectLo, expectHi; };
    const Case cases[] = {
        {-5, -2, -5, -3},          // negative range
        {4, 5, 4, 4},              // a single value
        {3, 3, 3, 3},              // empty: min
        {8, 2, 8, 8},              // reversed: min
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},  // the widest span must not overflow
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 1000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.expectLo) << c.min << ".." << c.max;
            ASSERT_LE(v, c.expectHi) << c.min << ".." << c.max;
        }
    }
}
