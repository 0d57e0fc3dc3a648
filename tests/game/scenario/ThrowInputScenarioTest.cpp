// The throw bar, the first press and the tutorial, played on the real content.
#include "ScenarioRun.h"

#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

std::vector<std::string> Stages(const std::vector<engine::TraceEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.args.at(0).get<std::string>());
    return out;
}

std::vector<float> Bars(engine::HeadlessRunner& run) {
    std::vector<float> out;
    for (const auto& e : run.Events("OnThrowBarUpdate")) out.push_back(e.args.at(0).get<float>());
    return out;
}

}  // namespace

TEST(ThrowInputScenario, TheFirstLevelsTutorialAsksToHoldKeepHoldingAndReleaseOnce) {
    ScenarioRun run(std::nullopt);  // a first run: saved level 0
    ASSERT_TRUE(run.loaded());
    run->Frames(1);
    EXPECT_EQ(Stages(run->Events("OnTutorialStageChanged")), std::vector<std::string>{"hold"});
    EXPECT_TRUE(run.Part<game::PlayerThrowBar>().isTutorial());

    run->ClearTrace();
    const float rest = run.state().playerConfig.tutorialThrowDuration / run.state().playerConfig.throwTimerFillDuration;
    run->Hold(1.2);  // well past the tutorial's stop
    const auto stages = Stages(run->Events("OnTutorialStageChanged"));
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages.front(), "keepHolding");
    EXPECT_EQ(stages.back(), "end");
    // "release" on every held frame from the one where the bar reached its stop.
    const std::vector<float> bars = Bars(*run);
    std::size_t atRest = 0;
    for (float b : bars) atRest += std::abs(b - rest) < 1e-4f;
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "release"), static_cast<long>(atRest));
    EXPECT_GT(atRest, 20u);
    EXPECT_NEAR(bars.back(), rest, 1e-4f);
    for (float b : bars) EXPECT_LE(b, rest + 1e-4f);
    EXPECT_FALSE(run.Part<game::PlayerThrowBar>().isTutorial());

    // The tutorial throw is tuned to land on the first base; later presses show no tutorial.
    run->Until("OnPlayerPositionResetted");
    EXPECT_EQ(run.state().currentSplineIndex, 1);
    run->ClearTrace();
    run->Run("throw 0.5; until OnPlayerPositionResetted");
    EXPECT_TRUE(run->Events("OnTutorialStageChanged").empty());
}

TEST(ThrowInputScenario, OnlyTheFirstAcceptedPressStartsTheLevelAndPressesDuringARunOrAResetAreIgnored) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    EXPECT_TRUE(run->Events("OnTutorialStageChanged").empty());
    run.ThrowAtBarStep(20);
    const auto started = run->Events("OnLevelStarted");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].args, nlohmann::json::array({scenario::SavedLevelWithoutTutorial(1)}));

    // A tap while he runs: no bar, no second throw.
    const float moveTimer = run.Part<game::PlayerRun>().moveTimer();
    ASSERT_TRUE(run.state().isPlayerMoving);
    run->ClearTrace();
    run->Tap();
    EXPECT_TRUE(run->Events("OnThrowBarUpdate").empty());
    EXPECT_EQ(run.Part<game::PlayerRun>().moveTimer(), moveTimer);
    EXPECT_FALSE(run.state().throwInputEnabled);

    // A press held through the reset is ignored until input is back.
    ASSERT_TRUE(run.RunUntil([&] { return !run.state().isPlayerMoving; }));
    EXPECT_EQ(run.state().throwResult, Result::onPath);
    run->ClearTrace();
    run->pointer().Press();
    run->Frames(3);
    EXPECT_TRUE(run->Events("OnThrowBarUpdate").empty());
    run->pointer().Release();
    run->Until("OnPlayerPositionResetted");
    EXPECT_FALSE(run.state().isPlayerMoving);
    EXPECT_TRUE(run.state().throwInputEnabled);

    run->ClearTrace();
    run->Run("throw 0.3");
    EXPECT_FALSE(run->Events("OnThrowBarUpdate").empty());
    EXPECT_TRUE(run->Events("OnLevelStarted").empty());
    EXPECT_TRUE(run.state().isPlayerMoving);
}

TEST(ThrowInputScenario, TheBarFillsInTheFillDurationEmptiesInTheSameTimeAndEveryPressStartsEmpty) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    const float fill = run.state().playerConfig.throwTimerFillDuration;
    const double dt = run->dt();
    run->Frames(2);
    for (int press = 0; press < 2; ++press) {
        run->ClearTrace();
        run->pointer().Press();
        run->Frames(static_cast<int64_t>(2.5 * fill / dt));
        run->pointer().Release();
        const auto bars = run->Events("OnThrowBarUpdate");
        ASSERT_FALSE(bars.empty());
        const double t0 = bars.front().time;
        // Each press starts the bar from empty: the first held frame shows 0, or one frame's
        // fill when the last press ended while it was rising.
        EXPECT_LE(bars.front().args.at(0).get<float>(), dt / fill + 1e-5) << "press " << press;
        if (press == 0) {
            EXPECT_EQ(bars.front().args.at(0).get<float>(), 0.0f);
        }
        double full = -1, emptyAgain = -1;
        for (const auto& e : bars) {
            float v = e.args.at(0).get<float>();
            if (full < 0 && v >= 1.0f) full = e.time - t0;
            if (full >= 0 && emptyAgain < 0 && v <= 0.0f) emptyAgain = e.time - t0;
        }
        // Rising and falling each take the fill duration; the bar turns on the frame it reaches
        // a bound, and the timer (a sum of frame deltas) may pass the bound by a frame, so
        // each takes up to two frames more.
        EXPECT_GE(full, fill - 1e-6) << "press " << press;
        EXPECT_LE(full, fill + 2 * dt + 1e-6) << "press " << press;
        EXPECT_GE(emptyAgain - full, fill - 1e-6) << "press " << press;
        EXPECT_LE(emptyAgain - full, fill + 2 * dt + 1e-6) << "press " << press;
        // He throws with what the bar showed; let the run and its reset pass.
        run->Until("OnPlayerPositionResetted");
    }
}

TEST(ThrowInputScenario, ReleasingAtEmptyAndAtFullGivesTheShortestAndLongestRuns) {
    struct Case { int barStep; bool full; };
    for (Case c : {Case{0, false}, Case{60, true}}) {
        ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        // Without the first segment's end base the run is never cut short by the water, so
        // the longest run can be timed to its stop too.
        engine::Object* target = run->world().FindObject("Base1");
        ASSERT_NE(target, nullptr);
        target->SetActive(false);
        const engine::Vec3 standing = run.player().transform().position();
        run.ThrowAtBarStep(c.barStep);
        const auto& config = run.state().playerConfig;
        const float expected = c.full ? config.minMaxThrowForce.y : config.minMaxThrowForce.x;
        EXPECT_NEAR(run.Part<game::PlayerRun>().moveTimer(), expected, 1e-5f);
        // The release frame already moves him (the bar reads the release before the run
        // updates: the template's order of the player's parts); he stops on the frame the
        // run's time is up.
        EXPECT_FLOAT_EQ(run.Part<game::PlayerRun>().moveTimerElapsed(), static_cast<float>(run->dt()));
        EXPECT_GT(glm::length(run.player().transform().position() - standing), 0.0f);
        int frames = 1;
        while (run.state().isPlayerMoving && frames < 1000) {
            run->Frame();
            ++frames;
        }
        EXPECT_NEAR(frames * run->dt(), expected, run->dt() + 1e-5) << c.barStep;
    }
}
