// What `sim` and `shot` do before their first step (app/LevelRun.h), on the real content.
#include "app/LevelRun.h"

#include "game/core/SaveLoadManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class LevelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        options.command = "sim";
        options.contentDir = FF_SOURCE_DIR "/content";
        options.dataDir = data.path().string();
    }
    void TearDown() override { game::SaveLoadManager::SetSavedLevelOverride(std::nullopt); }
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

TEST_F(LevelRunTest, BadStepsOrContentStopBeforeAnythingLoads) {
    options.steps = "hold";
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("flexfling sim: --do:1:1:"), std::string::npos) << printed;

    options.steps = "tap";
    options.contentDir = (data / "nowhere").string();
    EXPECT_FALSE(Start());
    EXPECT_NE(printed.find("content directory '" + options.contentDir + "' not found"), std::string::npos) << printed;
}

}  // namespace
