// The overlays in the real level scene, played headless through the runner as `flexfling sim`
// plays it: the HUD bar against the bar events, the start overlay and the tutorial against
// the player's presses.
#include "app/common/LevelRun.h"
#include "engine/anim/Animator.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "game/session/Session.h"
#include "game/ui/Hud.h"
#include "game/ui/LevelStartUI.h"
#include "game/ui/TutorialCanvas.h"
#include "game/ui/TutorialHand.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace engine;

namespace {

// Each test calls Start first, which builds the runner, loads the level scene and caches the
// overlays. The tests then drive the pointer, advance frames and compare what the overlays show
// with the events the runner has recorded. The raw pointers refer to objects in the runner's
// world, so they hold only while the runner lives.
class OverlayScenario : public ::testing::Test {
protected:
    // Loading has to come before the lookups, because the overlays exist only once the scene is in
    // the world. Every part the tests dereference is checked here, so the tests use them without
    // further null checks.
    void Start(int savedLevel) {
        game::SessionOptions session;
        session.savedLevel = savedLevel;
        runner = std::make_unique<HeadlessRunner>(
            app::LevelRunnerSettings(std::filesystem::path(FF_SOURCE_DIR) / "content", data.path(), std::move(session)));
        ASSERT_TRUE(runner->Load()) << (runner->errors().empty() ? "" : runner->errors().front());
        hud = runner->world().FindFirst<game::Hud>();
        start = runner->world().FindFirst<game::LevelStartUI>();
        tutorial = runner->world().FindFirst<game::TutorialCanvas>();
        ASSERT_TRUE(hud && start && tutorial);
        ASSERT_TRUE(hud->throwBarFill && tutorial->handContainer && tutorial->holdText && tutorial->releaseText &&
                    tutorial->handAnimator)
            << "the scene wires every authored part";
    }
    // Destroys the world before the fixture's own members go, while the data directory still
    // exists. The cached overlay pointers are dangling from here on.
    void TearDown() override { runner.reset(); }
    // An empty handle counts as hidden and is tested first, so enabled() is not called through it.
    bool Shown(const Handle<Canvas>& c) const { return c && c->enabled(); }
    float LastBar() const {
        // With no bar event recorded yet the result is -1, which cannot be mistaken for an empty
        // bar at 0.
        auto bars = runner->Events("OnThrowBarUpdate");
        return bars.empty() ? -1.0f : bars.back().args[0].get<float>();
    }
    // Counts every stage event since the run began, so a test that wants only the new ones must
    // take a count beforehand and compare.
    std::size_t Stages() const { return runner->Events("OnTutorialStageChanged").size(); }

    testsupport::TempDir data;
    std::unique_ptr<HeadlessRunner> runner;
    game::Hud* hud = nullptr;
    game::LevelStartUI* start = nullptr;
    game::TutorialCanvas* tutorial = nullptr;
};

TEST_F(OverlayScenario, TheHudBarFollowsEveryBarUpdateWhileHeld) {
    Start(1);
    runner->Frames(2);
    EXPECT_TRUE(Shown(hud->canvas));
    EXPECT_FLOAT_EQ(hud->throwBarFill->fillAmount(), 0.0f) << "empty from the player's first frame";
    runner->pointer().Press();
    float highest = 0.0f;
    // The bar is compared after each frame, so the HUD has to take over an update within the frame
    // that raised it. The assertion ends the test at the first frame that differs.
    for (int i = 0; i < 90; ++i) {  // longer than a full swing up and part of the way down
        runner->Frame();
        ASSERT_FLOAT_EQ(hud->throwBarFill->fillAmount(), LastBar()) << "frame " << i;
        highest = std::max(highest, LastBar());
    }
    // The peak must be exactly full. Together with a last value below 1, that shows the bar turned
    // round rather than stopping at the top.
    EXPECT_FLOAT_EQ(highest, 1.0f);
    EXPECT_LT(hud->throwBarFill->fillAmount(), 1.0f) << "and back down";
    runner->pointer().Release();
    ASSERT_EQ(runner->Until("OnPlayerPositionResetted", 20.0), StepResult::Done);
    EXPECT_FLOAT_EQ(hud->throwBarFill->fillAmount(), LastBar());
}

TEST_F(OverlayScenario, TheStartOverlayHidesOnTheFirstPress) {
    Start(1);
    runner->Frames(30);
    EXPECT_TRUE(Shown(start->canvas)) << "shown until the player presses";
    runner->pointer().Press();
    // The press takes effect only when a frame runs, and this single frame must both start the
    // level and hide the overlay.
    runner->Frame();
    EXPECT_EQ(runner->Events("OnLevelStarted").size(), 1u);
    EXPECT_FALSE(Shown(start->canvas));
    runner->pointer().Release();
    // Further frames after the release show that letting go does not bring the overlay back.
    runner->Frames(5);
    EXPECT_FALSE(Shown(start->canvas));
}

TEST_F(OverlayScenario, TheFirstLevelWalksThroughTheTutorial) {
    Start(0);
    runner->Frames(1);
    // The references are taken while the tutorial is up and used to the end, since its parts are
    // switched off rather than looked up again.
    Object& hand = *tutorial->handContainer;
    Object& hold = *tutorial->holdText;
    Object& release = *tutorial->releaseText;
    auto* handMotion = hand.GetComponentInChildren<game::TutorialHand>();
    ASSERT_TRUE(handMotion);
    EXPECT_TRUE(Shown(tutorial->canvas));
    EXPECT_TRUE(hand.activeSelf() && hold.activeSelf());
    EXPECT_FALSE(release.activeSelf());

    runner->pointer().Press();
    runner->Frames(2);
    EXPECT_FALSE(hold.activeSelf());
    EXPECT_FALSE(release.activeSelf());
    EXPECT_EQ(handMotion->state(), game::TutorialHand::State::press) << "the hand presses with the player";

    runner->Frames(60);  // past the tutorial's hold limit
    EXPECT_TRUE(release.activeSelf());
    EXPECT_EQ(handMotion->state(), game::TutorialHand::State::lift);
    EXPECT_TRUE(Shown(tutorial->canvas));

    runner->pointer().Release();
    runner->Frame();
    EXPECT_FALSE(Shown(tutorial->canvas));
    EXPECT_FALSE(hand.activeSelf() || hold.activeSelf() || release.activeSelf());

    ASSERT_EQ(runner->Until("OnPlayerPositionResetted", 20.0), StepResult::Done);
    // The tutorial has raised stages of its own by now, so the later press is judged against this
    // count and not against zero.
    std::size_t stages = Stages();
    ASSERT_TRUE(runner->Run("hold 0.3"));
    EXPECT_EQ(Stages(), stages) << "a press after the tutorial raises no stage";
    EXPECT_FALSE(Shown(tutorial->canvas));
}

TEST_F(OverlayScenario, ALaterLevelNeverShowsTheTutorial) {
    Start(1);
    // Gathered over all 360 frames, so a tutorial that flashes up for a single frame still fails
    // the test. A check at the end alone would miss it.
    bool everShown = false;
    runner->pointer().Press();
    for (int i = 0; i < 60; ++i) {
        runner->Frame();
        everShown = everShown || Shown(tutorial->canvas);
    }
    runner->pointer().Release();
    for (int i = 0; i < 300; ++i) {
        runner->Frame();
        everShown = everShown || Shown(tutorial->canvas);
    }
    EXPECT_FALSE(everShown);
    EXPECT_EQ(Stages(), 0u);
}

}  // namespace
