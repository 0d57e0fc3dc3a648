// The solver on the tutorial (app/LevelSolver.h): what it reports is what the game does when
// the same holds are played one by one, and its line takes the last base's ring bonus.
#include "app/common/LevelRun.h"
#include "app/common/LevelSolver.h"

#include "game/player/PlayerController.h"
#include "game/player/PlayerState.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace {

constexpr int kTutorial = 0;

// The solver's settings for the shipped content, its limit read from the design as `solve` reads it.
app::SolveSettings ShippedSettings() {
    app::SolveSettings settings;
    settings.contentDir = FF_SOURCE_DIR "/content";
    int levels = 0;
    std::string error;
    EXPECT_TRUE(app::ReadSolveDesign(settings.contentDir, levels, settings.minimumWindow, error)) << error;
    EXPECT_EQ(levels, 30);
    return settings;
}

const app::LevelReport& TutorialReport() {
    static const app::LevelReport report = [] {
        return app::SolveLevel(ShippedSettings(), kTutorial);
    }();
    return report;
}

// A fresh run of the tutorial as `flexfling sim --saved-level 0` starts it.
struct TutorialRun {
    TutorialRun() {
        options.command = "sim";
        options.contentDir = FF_SOURCE_DIR "/content";
        options.dataDir = data.path().string();
        options.savedLevel = kTutorial;
        ::testing::internal::CaptureStderr();
        run = app::StartLevelRun(options);
        ::testing::internal::GetCapturedStderr();
    }
    engine::HeadlessRunner& runner() { return *run->runner; }

    testsupport::TempDir data;
    app::Options options;
    std::optional<app::LevelRun> run;
};

// How the throw of `hold` frames after the steps `before` ends, as a letter of Decision::tries.
char PlayHold(const std::string& before, int hold) {
    TutorialRun t;
    engine::HeadlessRunner& run = t.runner();
    run.Run(before);
    char text[48];
    std::snprintf(text, sizeof text, "hold %.6f", (hold - 0.5) * double(run.dt()));
    run.Run(text);
    auto* p = run.world().FindFirst<game::PlayerState>();
    using Result = game::ThrowResult;
    for (int frame = 0; p && frame < 900; ++frame) {
        if (p->isMinigame) return 'M';
        if (p->throwResult == Result::onBase) return 'B';
        if (p->throwResult == Result::onPath) return '.';
        if (p->throwResult == Result::inWater) return 'W';
        run.Frame();
    }
    return '?';
}

TEST(LevelSolverTest, EachTryEndsAsTheSameHoldPlayedAloneDoes) {
    FF_SKIP_ON_WEB("the solver forks a process per try, and the web has no fork");
    const app::LevelReport& report = TutorialReport();
    // The second throw: the first one's bar rests at the tutorial's value, the second one's
    // ends short, on the base and in the water.
    ASSERT_GE(report.decisions.size(), 2u);
    const std::string& tries = report.decisions[1].tries;
    const std::string reset = "until OnPlayerPositionResetted\n";
    const std::string firstThrow = report.script.substr(0, report.script.find(reset) + reset.size());
    ASSERT_EQ(tries.size(), 120u);  // the bar up and down again at 60 fps
    // The first hold of each outcome and the holds either side of every change of outcome.
    std::set<int> holds;
    for (int k = 1; k <= int(tries.size()); ++k)
        if (k == 1 || tries[k - 1] != tries[k - 2]) holds.insert({k - 1, k});
    holds.erase(0);
    EXPECT_GE(holds.size(), 5u) << tries;
    for (int k : holds) EXPECT_EQ(tries[k - 1], PlayHold(firstThrow, k)) << "hold " << k << " of " << tries;
}

TEST(LevelSolverTest, TheLineStopsOnTheLastBaseForItsRingBonusAndItsScriptWinsTheLevel) {
    FF_SKIP_ON_WEB("the solver forks a process per try, and the web has no fork");
    const app::LevelReport& report = TutorialReport();
    ASSERT_TRUE(report.winnable()) << report.problem;
    ASSERT_GE(report.decisions.size(), 2u);
    const app::Decision& last = report.decisions.back();
    const app::Decision& stop = report.decisions[report.decisions.size() - 2];
    EXPECT_EQ(last.outcome, "minigame");
    EXPECT_EQ(stop.outcome, "base");
    EXPECT_EQ(stop.segment, report.segments - 1);
    // Straight in, he would have carried in no more than he had; the stop adds the ring's bonus.
    EXPECT_GT(last.levelBefore, stop.levelBefore);
    for (const app::Decision& d : report.decisions) {
        if (d.outcome == "base" || d.outcome == "minigame") {
            EXPECT_GE(d.chosenWindow, 0.06f) << "segment " << d.segment;
        }
    }

    TutorialRun t;
    EXPECT_TRUE(t.runner().Run(report.script)) << "the script's last step waits for OnLevelCompleted";
    EXPECT_EQ(t.runner().world().FindFirst<game::PlayerController>()->Level(), report.finalLevel);
}

TEST(LevelSolverTest, TheSameContentGivesTheSameReport) {
    FF_SKIP_ON_WEB("the solver forks a process per try, and the web has no fork");
    app::SolveSettings settings = ShippedSettings();
    settings.jobs = 3;  // another number of tries at once changes nothing either
    app::LevelReport again = app::SolveLevel(settings, kTutorial);
    nlohmann::json a = TutorialReport().ToJson(), b = again.ToJson();
    a.erase("seconds");
    b.erase("seconds");
    EXPECT_EQ(a, b);
}

}  // namespace

// The limit comes from the design as the game loads it; a design that gives none, or content
// without the session file that names the design, is refused with the reason.
TEST(LevelSolverTest, TheWindowLimitIsTheDesignsAndADesignWithoutOneIsRefused) {
    const struct {
        const char* design;  // null: no session file either
        const char* error;   // empty: read
    } cases[] = {
        {R"({"name": "design", "components": [{"type": "GameDesignAsset", "levels": [], "minimumBaseWindow": 0.125}]})", ""},
        {R"({"name": "design", "components": [{"type": "GameDesignAsset", "levels": []}]})",
         "the design's GameDesignAsset.minimumBaseWindow must be above 0 and at most 1 (a fraction of the bar), got 0.0"},
        {R"({"name": "design", "components": [{"type": "GameDesignAsset", "levels": [], "minimumBaseWindow": 2}]})",
         "the design's GameDesignAsset.minimumBaseWindow must be above 0 and at most 1 (a fraction of the bar), got 2.0"},
        {nullptr, "asset \"session\" not found (no file session.json)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        testsupport::TempDir content;
        if (c.design) {
            std::ofstream(content / "design.json") << c.design;
            std::ofstream(content / "session.json")
                << R"({"name": "session", "components": [{"type": "GameDesign", "gameDesignAsset": "design"}]})";
        }
        int levels = -1;
        float limit = -1.0f;
        std::string error;
        const bool read = app::ReadSolveDesign(content.path(), levels, limit, error);
        EXPECT_EQ(read, std::string(c.error).empty()) << error;
        if (read) {
            EXPECT_EQ(levels, 0);
            EXPECT_FLOAT_EQ(limit, 0.125f);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}
