// The tuning promise of the level templates: on every segment, a window of at least 0.08 of
// the throw bar ends the run on the base.
//
// For each template and segment the test plays the good throws up to that segment, then
// releases at values the bar can show at 60 frames a second (j / 60, j = 0 .. 60), each in a
// fresh run, and records where the run ends: first every fourth value across the whole bar,
// then every value around the first and the last base found, so both edges of the window are
// found exactly. (A longer release runs both longer and faster, so the base values form one
// unbroken window; the coarse values inside it confirm that.) The outcomes must read short,
// then base, then water as the release grows, and the base values must span at least 0.08 of
// the bar. The good throws the other scenario tests use must sit inside each window with a
// margin, so a retuned level shows up here first.
#include "game/scenario/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

constexpr int kSteps = 60;
constexpr double kMinimumWindow = 0.08;
constexpr int kMargin = 2;  // bar steps between a good throw and the window's edge
constexpr int kCoarse = 4;  // bar steps between the first releases tried

// Where a release at bar step j on segment `segment` of template `t` ends.
char Outcome(int t, int segment, int j) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(t));
    if (!run.loaded()) return '!';
    run->Frames(2);
    for (int s = 0; s < segment; ++s) {
        run.ThrowAtBarStep(kGoodThrow[t][s]);
        run->Until("OnPlayerPositionResetted");
    }
    game::PlayerController& p = run.player();
    if (p.currentSplineIndex != segment) return '!';
    run.ThrowAtBarStep(j);
    run.RunUntil([&] { return p.throwResult != Result::ND; }, 15.0);
    switch (p.throwResult) {
        case Result::onPath: return '.';
        case Result::onBase: return 'B';
        case Result::inWater: return 'W';
        default: return '?';
    }
}

// Reads as any number of short runs, at least one base, then any number of falls into the water.
bool ShortThenBaseThenWater(std::string outcomes) {
    outcomes.erase(std::remove(outcomes.begin(), outcomes.end(), '-'), outcomes.end());  // not tried
    std::size_t i = outcomes.find_first_not_of('.');
    if (i == std::string::npos || outcomes[i] != 'B') return false;
    i = outcomes.find_first_not_of('B', i);
    return i == std::string::npos || outcomes.find_first_not_of('W', i) == std::string::npos;
}

}  // namespace

TEST(BaseWindowScenario, EverySegmentHasABaseWindowOfAtLeastEightHundredthsOfTheBar) {
    for (int t = 0; t < scenario::kTemplateCount; ++t) {
        for (int segment = 0; segment < static_cast<int>(kGoodThrow[t].size()); ++segment) {
            std::string outcomes(kSteps + 1, '-');
            for (int j = 0; j <= kSteps; j += kCoarse) outcomes[j] = Outcome(t, segment, j);
            const std::string where = "template " + std::to_string(t) + " segment " + std::to_string(segment) + ": ";
            ASSERT_NE(outcomes.find('B'), std::string::npos) << where << outcomes;
            // Between a coarse miss and the first coarse base lies the lower edge; between the
            // last coarse base and the next coarse miss the upper one.
            const int first = int(outcomes.find('B')), last = int(outcomes.rfind('B'));
            for (int j = std::max(0, first - kCoarse + 1); j < first; ++j) outcomes[j] = Outcome(t, segment, j);
            for (int j = last + 1; j <= std::min(kSteps, last + kCoarse - 1); ++j) outcomes[j] = Outcome(t, segment, j);
            const std::size_t lo = outcomes.find('B'), hi = outcomes.rfind('B');
            EXPECT_TRUE(ShortThenBaseThenWater(outcomes)) << where << outcomes;
            const double window = double(hi - lo) / kSteps;
            EXPECT_GE(window, kMinimumWindow) << where << outcomes;
            const int good = kGoodThrow[t][segment];
            EXPECT_GE(good, int(lo) + kMargin) << where << outcomes;
            EXPECT_LE(good, int(hi) - kMargin) << where << outcomes;
            std::printf("[ window   ] template %d segment %d: %s  base from %.3f to %.3f (%.3f)\n", t, segment,
                        outcomes.c_str(), double(lo) / kSteps, double(hi) / kSteps, window);
        }
    }
}
