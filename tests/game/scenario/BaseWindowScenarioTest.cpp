// The tuning promise of the level templates: on every segment, a window of at least 0.08 of
// the throw bar ends the run on the base.
//
// For each template and segment the test plays the good throws up to that segment, then
// releases at every value the bar can show at 60 frames a second (j / 60, j = 0 .. 60), each
// in a fresh run, and records where the run ends. The outcomes must read short, then base,
// then water as the release grows (no base value between two misses), and the base values
// must span at least 0.08 of the bar. The good throws the other scenario tests use must sit
// inside each window with a margin, so a retuned level shows up here first.
#include "ScenarioRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

constexpr int kSteps = 60;
constexpr double kMinimumWindow = 0.08;
constexpr int kMargin = 2;  // bar steps between a good throw and the window's edge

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

}  // namespace

TEST(BaseWindowScenario, EverySegmentHasABaseWindowOfAtLeastEightHundredthsOfTheBar) {
    for (int t = 0; t < scenario::kTemplateCount; ++t) {
        for (int segment = 0; segment < static_cast<int>(kGoodThrow[t].size()); ++segment) {
            std::string outcomes;
            for (int j = 0; j <= kSteps; ++j) outcomes += Outcome(t, segment, j);
            const std::size_t lo = outcomes.find('B'), hi = outcomes.rfind('B');
            const std::string where = "template " + std::to_string(t) + " segment " + std::to_string(segment) + ": " + outcomes;
            ASSERT_NE(lo, std::string::npos) << where;
            EXPECT_TRUE(std::regex_match(outcomes, std::regex("\\.*B+W*"))) << where;  // short, base, water
            const double window = double(hi - lo) / kSteps;
            EXPECT_GE(window, kMinimumWindow) << where;
            const int good = kGoodThrow[t][segment];
            EXPECT_GE(good, int(lo) + kMargin) << where;
            EXPECT_LE(good, int(hi) - kMargin) << where;
            std::printf("[ window   ] template %d segment %d: %s  base from %.3f to %.3f (%.3f)\n", t, segment,
                        outcomes.c_str(), double(lo) / kSteps, double(hi) / kSteps, window);
        }
    }
}
