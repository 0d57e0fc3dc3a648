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
// margin, so a retuned level shows up here first. Where a stronger enemy stands on the
// segment, the good throw ends where he knocks the player back, and the window is that of the
// release from there. On the last segment a run that carries him past the middle of the last
// base enters the final minigame: that counts as reaching the base, and there is no water
// beyond it.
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

// The release whose window is measured on segment `segment` of template `t`.
int GoodRelease(int t, int segment) {
    const int after = scenario::ReleaseAfterKnockback(t, segment);
    return after >= 0 ? after : kGoodThrow[t][segment];
}

// Where a release at bar step j on segment `segment` of template `t` ends ('M': the final
// minigame).
char Outcome(int t, int segment, int j) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(t));
    if (!run.loaded()) return '!';
    run->Frames(2);
    run.PlayToSegment(t, segment);
    game::PlayerState& state = run.state();
    if (state.currentSplineIndex != segment) return '!';
    if (scenario::ReleaseAfterKnockback(t, segment) >= 0) {
        run.ThrowAtBarStep(kGoodThrow[t][segment]);
        run->Until("OnPlayerPositionResetted");
        if (state.currentSplineIndex != segment) return '!';
    }
    run.ThrowAtBarStep(j);
    run.RunUntil([&] { return state.throwResult != Result::ND || state.isMinigame; }, 15.0);
    if (state.isMinigame) return 'M';
    switch (state.throwResult) {
        case Result::onPath: return '.';
        case Result::onBase: return 'B';
        case Result::inWater: return 'W';
        default: return '?';
    }
}

// Reads as any number of short runs, at least one base, then any number of falls into the
// water, or of runs into the final minigame.
bool ShortThenBaseThenWater(std::string outcomes) {
    outcomes.erase(std::remove(outcomes.begin(), outcomes.end(), '-'), outcomes.end());  // not tried
    std::size_t i = outcomes.find_first_not_of('.');
    if (i == std::string::npos || outcomes[i] != 'B') return false;
    i = outcomes.find_first_not_of('B', i);
    return i == std::string::npos || outcomes.find_first_not_of(outcomes[i] == 'M' ? 'M' : 'W', i) == std::string::npos;
}

}  // namespace

TEST(BaseWindowScenario, EverySegmentHasABaseWindowOfAtLeastEightHundredthsOfTheBar) {
    for (int t = 0; t < scenario::kTunedTemplateCount; ++t) {
        for (int segment = 0; segment < static_cast<int>(kGoodThrow[t].size()); ++segment) {
            std::string outcomes(kSteps + 1, '-');
            for (int j = 0; j <= kSteps; j += kCoarse) outcomes[j] = Outcome(t, segment, j);
            const std::string where = "template " + std::to_string(t) + " segment " + std::to_string(segment) + ": ";
            ASSERT_NE(outcomes.find('B'), std::string::npos) << where << outcomes;
            // Between a coarse miss and the first coarse base lies the lower edge; between the
            // last coarse base and the next coarse miss the upper one.
            auto firstReached = [&] { return int(outcomes.find_first_of("BM")); };
            auto lastReached = [&] { return int(outcomes.find_last_of("BM")); };
            const int first = firstReached(), last = lastReached();
            for (int j = std::max(0, first - kCoarse + 1); j < first; ++j) outcomes[j] = Outcome(t, segment, j);
            for (int j = last + 1; j <= std::min(kSteps, last + kCoarse - 1); ++j) outcomes[j] = Outcome(t, segment, j);
            const std::size_t lo = std::size_t(firstReached()), hi = std::size_t(lastReached());
            EXPECT_TRUE(ShortThenBaseThenWater(outcomes)) << where << outcomes;
            const double window = double(hi - lo) / kSteps;
            EXPECT_GE(window, kMinimumWindow) << where << outcomes;
            const int good = GoodRelease(t, segment);
            EXPECT_GE(good, int(lo) + kMargin) << where << outcomes;
            EXPECT_LE(good, int(hi) - kMargin) << where << outcomes;
            std::printf("[ window   ] template %d segment %d: %s  base from %.3f to %.3f (%.3f)\n", t, segment,
                        outcomes.c_str(), double(lo) / kSteps, double(hi) / kSteps, window);
        }
    }
}
