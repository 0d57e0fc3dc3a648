// The tutorial's winning recording, the fixture of the browser test (tests/web/browser-test.js):
// the solver's winning line for the first level, played as a person would play it, through
// the fixed-step play loop at 60 display frames a second with presses and releases between
// frames, and recorded as `flexfling play --record` records (StepRecorder). The recording is
// checked to replay natively to the level's completion and written to
// <build>/web-fixtures/tutorial-win.steps, where the browser test replays it in the page and
// in `flexfling sim --script` and compares the two traces. It is made afresh by every run, so
// it always carries the content checksum of the content being tested.
#include "app/common/Options.h"
#include "app/common/LevelRun.h"
#include "app/common/LevelSolver.h"
#include "app/common/LevelSteps.h"
#include "app/common/PlayRecording.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FixedStepLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path kContent = FF_SOURCE_DIR "/content";
const std::filesystem::path kFixture = FF_BINARY_DIR "/web-fixtures/tutorial-win.steps";

[[maybe_unused]] std::size_t Count(const engine::HeadlessRunner& runner, const std::string& event) {
    std::size_t n = 0;
    for (const engine::TraceEvent& e : runner.trace()) n += e.event == event;
    return n;
}

}  // namespace

TEST(TutorialRecording, TheWinningLinePlayedAndRecordedReplaysToTheCompletedLevel) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the solver forks a process per try, and the web has no fork (the recording is made natively)";
#else
    app::SolveSettings solve;
    solve.contentDir = kContent;
    const app::LevelReport report = app::SolveLevel(solve, 0);
    ASSERT_TRUE(report.completed) << report.problem;
    std::vector<engine::Step> steps;
    std::string error;
    ASSERT_TRUE(app::LevelSteps().Parse(report.script, steps, error, "the solver's script")) << error;

    std::filesystem::create_directories(kFixture.parent_path());
    // The session, ended before the replay starts: a runner's data directory and trace sink
    // are the process's, so only one may exist at a time.
    uint64_t sessionFrames = 0;
    nlohmann::json sessionSaved;
    {
        testsupport::TempDir data;
        engine::HeadlessRunner runner(app::LevelRunnerSettings(kContent, data.path()));
        ASSERT_TRUE(runner.Load());
        engine::FixedStepLoop loop(runner.world(), runner.pointer());
        app::Options options;
        options.contentDir = kContent.string();
        options.recordFile = kFixture.string();
        std::string checksum;
        std::unique_ptr<engine::StepRecorder> recorder = app::OpenPlayRecording(options, checksum, error);
        ASSERT_TRUE(recorder) << error;
        app::BeginPlayRecording(*recorder, runner.world(), loop, options, checksum);

        // Display frames at 60 Hz; a finger goes down and up 4 ms after a display frame, at the
        // centre of the screen.
        double now = 0.0;
        loop.Start(now);
        auto display = [&] {
            now += 1.0 / 60.0;
            runner.world().Service<engine::Screen>().SetSize(540, 960);
            loop.DisplayFrame(now);
        };
        const engine::Vec2 finger(270.0f, 480.0f);
        for (const engine::Step& step : steps) {
            switch (step.kind) {
                case engine::Step::Kind::Frames:
                    for (int64_t i = 0; i < step.frames; ++i) display();
                    break;
                case engine::Step::Kind::Hold: {
                    const double down = now + 0.004;
                    loop.PointerChanged(down, {true, finger});
                    while (now < down + step.seconds) display();
                    loop.PointerChanged(down + step.seconds, {false, finger});
                    display();
                    break;
                }
                case engine::Step::Kind::Until: {
                    const std::size_t before = Count(runner, step.event);
                    for (double limit = now + step.seconds; Count(runner, step.event) == before && now < limit;) display();
                    ASSERT_GT(Count(runner, step.event), before) << step.text;
                    break;
                }
                default: FAIL() << "the solver's script has a step this test does not play: " << step.text;
            }
    }
    for (int i = 0; i < 60; ++i) display();  // a second of the completed screen
    ASSERT_TRUE(recorder->Finish(&error)) << error;
    ASSERT_EQ(Count(runner, "OnLevelCompleted"), 1u);
    sessionFrames = runner.frame();
    sessionSaved = runner.State()["saved"];
    }
    EXPECT_EQ(sessionSaved["currentLevel"], 1) << sessionSaved.dump();

    // `flexfling sim --script` of the recording reaches the same completion.
    testsupport::TempDir replayData;
    app::Options sim;
    sim.command = "sim";
    sim.contentDir = kContent.string();
    sim.dataDir = replayData.path().string();
    sim.scriptFile = kFixture.string();
    std::optional<app::LevelRun> replay = app::StartLevelRun(sim);
    ASSERT_TRUE(replay);
    replay->runner->RunSteps(replay->steps);
    EXPECT_EQ(replay->runner->frame(), sessionFrames);
    EXPECT_EQ(replay->runner->State()["saved"], sessionSaved);
    std::ifstream in(kFixture);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\npress "), std::string::npos) << text;
    EXPECT_NE(text.find("\nrun-to "), std::string::npos) << text;
#endif
}
