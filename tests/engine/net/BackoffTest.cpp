/*
 * Checks a retry delay whose ceiling grows with each failure, with the actual delay drawn from the
 * upper half of that ceiling.
 */
#include "engine/net/Backoff.h"

#include <gtest/gtest.h>

#include <set>

using engine::Backoff;

namespace {

TEST(Backoff, DelaysGrowByTheMultiplierWithinHalfToWholeOfTheCeiling) {
    Backoff b({.initialSeconds = 1, .maxSeconds = 30, .multiplier = 2}, 7);
    const double ceilings[] = {1, 2, 4, 8, 16, 30, 30, 30};
    for (double d : ceilings) {
        // Ceiling is read first because Next moves on to the following one. Doubling 16 would give
        // 32, so the limit of 30 applies.
        EXPECT_DOUBLE_EQ(b.Ceiling(), d);
        const double delay = b.Next();
        EXPECT_GE(delay, d / 2);
        EXPECT_LE(delay, d);
    }
    EXPECT_EQ(b.failures(), 8);
}

TEST(Backoff, ASuccessStartsOverAndALongOutageStaysAtTheCeiling) {
    Backoff b({.initialSeconds = 0.5, .maxSeconds = 60, .multiplier = 3}, 7);
    // 3 to the power 10000 overflows a double, yet the ceiling must stay at 60.
    for (int i = 0; i < 10000; ++i) b.Next();
    EXPECT_DOUBLE_EQ(b.Ceiling(), 60);
    EXPECT_LE(b.Next(), 60);
    b.Reset();
    EXPECT_DOUBLE_EQ(b.Ceiling(), 0.5);
}

TEST(Backoff, JitterSpreadsClientsThatFailedTogether) {
    std::set<double> first;
    for (uint64_t seed = 1; seed <= 20; ++seed) first.insert(Backoff({.initialSeconds = 10}, seed).Next());
    EXPECT_GT(first.size(), 15u);
}

}  // namespace
