// The typical player's statistics: where he aims, and how his releases spread around it. The
// pass rate over a known window must be what a normal timing error predicts.
#include "app/common/LevelSolver.h"

#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(PlayerModel, AimsAtTheMiddleOfTheLongestWindow) {
    const struct {
        const char* outcomes;
        int aim;
    } cases[] = {
        {"..BBB..", 4},        // the middle of one window
        {"..BBBB..", 4},       // an even run: the earlier middle frame
        {"BB...BBBBB.W", 8},   // the longest of two
        {"BBB..BBB", 2},       // a tie: the earlier
        {"..BBMM", 4},         // a stop on the last base and a throw into the minigame are one run
        {"....WWFF", 0},       // nothing to aim at
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(app::AimedHold(c.outcomes), c.aim) << c.outcomes;
}

TEST(PlayerModel, TheErrorGrowsWithTheHold) {
    app::PlayerModelSettings model;
    model.sigmaFrames = 2.0;
    model.weber = 0.05;
    EXPECT_DOUBLE_EQ(app::ReleaseSigma(model, 0), 2.0);
    EXPECT_NEAR(app::ReleaseSigma(model, 60), std::sqrt(4.0 + 9.0), 1e-12);
}

TEST(PlayerModel, ReleasesIntoAKnownWindowPassAsANormalErrorPredicts) {
    // Windows of w frames, errors of σ frames: the part of rounded releases that land in the
    // window is Φ((w/2 + ½)/σ) − Φ(−(w/2 + ½)/σ) for an odd w aimed at its middle, and for an
    // even w (aimed one frame before the middle) the same with the edges at −w/2 + ½ and w/2 + ½.
    const int players = 40000;
    for (int w : {1, 4, 5, 9}) {
        for (double sigma : {1.0, 2.0, 4.0}) {
            std::string outcomes(30, '.');
            for (int i = 10; i < 10 + w; ++i) outcomes[std::size_t(i)] = 'B';
            const int aim = app::AimedHold(outcomes);
            int passed = 0;
            for (int p = 0; p < players; ++p) {
                const long hold = aim + std::lround(app::ReleaseError(7, p, 3, sigma));
                if (hold >= 11 && hold <= 10 + w) ++passed;
            }
            const double low = (11 - 0.5 - aim) / sigma, high = (10 + w + 0.5 - aim) / sigma;
            const double expected = Phi(high) - Phi(low);
            const double spread = std::sqrt(expected * (1.0 - expected) / players);
            EXPECT_NEAR(double(passed) / players, expected, 4.0 * spread + 1e-9) << "w " << w << " sigma " << sigma;
        }
    }
}

TEST(PlayerModel, ErrorsDependOnlyOnSeedAttemptAndThrow) {
    EXPECT_EQ(app::ReleaseError(1, 5, 2, 3.0), app::ReleaseError(1, 5, 2, 3.0));
    EXPECT_NE(app::ReleaseError(1, 5, 2, 3.0), app::ReleaseError(2, 5, 2, 3.0));
    EXPECT_NE(app::ReleaseError(1, 5, 2, 3.0), app::ReleaseError(1, 6, 2, 3.0));
    EXPECT_NE(app::ReleaseError(1, 5, 2, 3.0), app::ReleaseError(1, 5, 3, 3.0));
    // Mean 0 and standard deviation σ over many attempts.
    double sum = 0.0, squares = 0.0;
    const int n = 100000;
    for (int p = 0; p < n; ++p) {
        const double e = app::ReleaseError(11, p, 0, 2.5);
        sum += e;
        squares += e * e;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(std::sqrt(squares / n), 2.5, 0.05);
}

TEST(PlayerModel, ReleasesIntoARealLevelsKnownWindowPassAsANormalErrorPredicts) {
    FF_SKIP_ON_WEB("the typical player forks a process per state, and the web has no fork");
    // Level 4's first throw, as the solver finds it: a window of w frames (its longest run of
    // stops on the base, 16 frames in the shipped world). Played for real by the model with a
    // timing error of σ = 5 frames, so that some releases miss, the part of attempts whose
    // first throw stops on the base is what a normal distribution predicts for that window,
    // within sampling error.
    app::SolveSettings settings;
    settings.contentDir = FF_SOURCE_DIR "/content";
    const app::LevelReport line = app::SolveLevel(settings, 3);
    ASSERT_FALSE(line.decisions.empty());
    const std::string& outcomes = line.decisions.front().tries;
    const int aim = app::AimedHold(outcomes);
    ASSERT_GT(aim, 0) << outcomes;
    int first = aim - 1, last = aim - 1;  // the window around the aim, 0-based holds
    auto good = [&](int i) { return i >= 0 && i < int(outcomes.size()) && (outcomes[i] == 'B' || outcomes[i] == 'M'); };
    while (good(first - 1)) --first;
    while (good(last + 1)) ++last;

    app::PlayerModelSettings model;
    model.players = 300;
    model.seed = 5;
    model.sigmaFrames = 5.0;
    model.weber = 0.0;
    model.throws = 1;
    const app::LevelPrediction prediction = app::PredictLevel(settings, model, 3);
    ASSERT_EQ(prediction.problem, "");
    // Holds first+1 .. last+1 stop on the base: the rounded error lies in [first+1-aim, last+1-aim].
    const double sigma = app::ReleaseSigma(model, aim);
    const double expected = Phi((last + 1 - aim + 0.5) / sigma) - Phi((first + 1 - aim - 0.5) / sigma);
    const double spread = std::sqrt(expected * (1.0 - expected) / model.players);
    EXPECT_GT(expected, 0.5);
    EXPECT_LT(expected, 0.98);  // the fixture must miss sometimes, or it shows nothing
    EXPECT_NEAR(prediction.passRate, expected, 4.0 * spread) << "window " << last - first + 1 << " frames, aim " << aim;
    EXPECT_EQ(prediction.hardestThrow, 1);
}

TEST(PlayerModel, APredictionOfARealLevelIsTheSameForTheSameSeed) {
    FF_SKIP_ON_WEB("the typical player forks a process per state, and the web has no fork");
    app::SolveSettings settings;
    settings.contentDir = FF_SOURCE_DIR "/content";
    app::PlayerModelSettings model;
    model.players = 4;
    model.seed = 3;
    auto report = [&] {
        nlohmann::json j = app::PredictLevel(settings, model, 0).ToJson();
        j.erase("seconds");
        return j;
    };
    const nlohmann::json first = report();
    EXPECT_EQ(first, report());
    EXPECT_EQ(first["problem"], "");
    EXPECT_EQ(first["players"], 4);
    EXPECT_GE(first["states"].get<int>(), 1);
    // The tutorial forgives: its short throws crack the path but leave him on it.
    EXPECT_GE(first["passRate"].get<double>(), 0.9);
}

}  // namespace
