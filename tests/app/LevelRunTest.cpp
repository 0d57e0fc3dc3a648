// What `sim` and `shot` do before their first step (app/LevelRun.h), on the real content.
#include "app/common/LevelRun.h"

#include "game/session/Session.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

namespace {

class LevelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.command = "sim";
        options.contentDir = FF_SOURCE_DIR "/content";
        options.dataDir = data.path().string();
    }
    // StartLevelRun's result, and what it printed.
    std::optional<app::LevelRun> Start() {
        ::testing::internal::CaptureStderr();
        std::optional<app::LevelRun> run = app::StartLevelRun(options);
        printed = ::testing::internal::GetCapturedStderr();
        return run;
    }

    testsupport::TempDir data;
    app::Options options;
    std::string printed;
};

TEST_F(LevelRunTest, TheScriptFileIsReadByTheCommandAndNamedInItsMessages) {
    const std::string file = (data / "steps.txt").string();
    std::ofstream(file) << "throw 0.4\nuntil OnPlayerPositionResetted\n";
    options.scriptFile = file;
    std::optional<app::LevelRun> run = Start();
    ASSERT_TRUE(run) << printed;
    ASSERT_EQ(run->steps.size(), 2u);
    EXPECT_EQ(run->steps[1].event, "OnPlayerPositionResetted");

    std::ofstream(file) << "tap\njump 3\n";
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("flexfling sim: " + file + ":2:1:"), std::string::npos) << printed;

    options.scriptFile = (data / "absent.txt").string();
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("flexfling sim: --script: cannot read '" + options.scriptFile + "'"), std::string::npos)
        << printed;
}

TEST_F(LevelRunTest, TheSavedLevelIsInPlaceWhenTheSceneLoadsAndThrowsReadTheGamesBar) {
    options.savedLevel = 4;
    options.steps = "throw 0.3";
    std::optional<app::LevelRun> run = Start();
    ASSERT_TRUE(run) << printed;
    EXPECT_EQ(run->runner->State()["saved"]["currentLevel"], 4);
    EXPECT_TRUE(run->runner->RunSteps(run->steps)) << "the throw saw the bar";
    EXPECT_TRUE(run->runner->notes().empty());
}

// The override belongs to its run's session: the next run of the same process (a test
// binary, the solver's levels) starts from its own save file.
TEST_F(LevelRunTest, ARunsSavedLevelDoesNotReachTheNextRun) {
    options.savedLevel = 7;
    {
        std::optional<app::LevelRun> run = Start();
        ASSERT_TRUE(run) << printed;
        EXPECT_EQ(run->runner->world().Service<game::Session>().savedLevel(), 7);
    }
    testsupport::TempDir fresh;
    options.savedLevel.reset();
    options.dataDir = fresh.path().string();
    std::optional<app::LevelRun> next = Start();
    ASSERT_TRUE(next) << printed;
    EXPECT_EQ(next->runner->State()["saved"]["currentLevel"], 0) << "a first run, at the authored level";
}

TEST_F(LevelRunTest, BadStepsOrContentStopBeforeAnythingLoads) {
    options.steps = "hold";
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("flexfling sim: --do:1:1:"), std::string::npos) << printed;

    options.steps = "tap";
    options.contentDir = (data / "nowhere").string();
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("content directory '" + options.contentDir + "' not found"), std::string::npos) << printed;
}

TEST_F(LevelRunTest, AScriptThatIsNotAFileIsRefusedWithoutWaitingForIt) {
    // A FIFO nobody writes to would block a plain open for ever.
    const std::string fifo = (data / "steps.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    options.scriptFile = fifo;
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("flexfling sim: --script: cannot read '" + fifo + "': not a regular file"), std::string::npos)
        << printed;
}

// A command's run keeps no event in memory (one a held frame would add up without bound),
// yet its steps still see the events they wait for and the bar they throw at.
TEST_F(LevelRunTest, ACommandsRunKeepsNoEventsYetItsStepsSeeThem) {
    options.savedLevel = 3;
    options.steps = "hold 60; throw 0.63; until OnPlayerPositionResetted 15";
    std::optional<app::LevelRun> run = Start();
    ASSERT_TRUE(run) << printed;
    EXPECT_TRUE(run->runner->RunSteps(run->steps));
    EXPECT_TRUE(run->runner->notes().empty()) << run->runner->notes()[0];
    EXPECT_TRUE(run->runner->trace().empty()) << run->runner->trace().size() << " events kept";
}

// However many steps a script holds, a run ends after an hour of game time.
TEST_F(LevelRunTest, ARunStopsAfterAnHourOfGameTime) {
    options.steps = "wait 3600; wait 3600; wait 3600";
    options.dt = 0.1f;  // an hour in 36,000 frames
    std::optional<app::LevelRun> run = Start();
    ASSERT_TRUE(run) << printed;
    run->runner->RunSteps(run->steps);
    EXPECT_NEAR(run->runner->time(), app::kMaxRunSeconds, 0.2);
    ASSERT_EQ(run->runner->notes().size(), 1u);
    EXPECT_NE(run->runner->notes()[0].find("stopped at the time limit of 3600 s (1 later step not run)"),
              std::string::npos)
        << run->runner->notes()[0];
}

}  // namespace
