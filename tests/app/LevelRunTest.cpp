// What `sim` and `shot` do before their first step (app/LevelRun.h), on the real content.
#include "app/common/LevelRun.h"

#include "app/common/Commands.h"
#include "engine/platform/Log.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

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
        testsupport::OutputCapture capture;
        std::optional<app::LevelRun> run = app::StartLevelRun(options);
        printed = capture.Finish().err;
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
    FF_SKIP_ON_WEB("it makes a FIFO, and node's file system shows FIFOs to wasm as regular files");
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

// A level that cannot be built (its own fields, or a template it places) is bad content: the
// commands stop with exit code 2 naming the file and the field, as `validate` does, instead
// of playing an empty level and reporting success.
struct BrokenLevel {
    const char* what;
    const char* file;     // below the content folder
    const char* replace;  // the first occurrence of this
    const char* with;     // becomes this
    const char* named;    // the problem names this
};
const BrokenLevel kBrokenLevels[] = {
    {"a spline point far outside the world", "levels/level_03.json", "\"points\": [[0, 3, 0]", "\"points\": [[0, 3, 50000]",
     "levels/level_03.json: Level03/Path/Segment0: Spline.points[0]: "},
    {"a template the level places", "templates/saw.json", "\"translationDelay\": 0.5", "\"translationDelay\": -1",
     "templates/saw.json: SawObstacle: Mover.translationDelay: must be greater than -1"},
};

// A copy of the shipped content with `broken` applied.
void CopyBroken(const std::filesystem::path& to, const BrokenLevel& broken) {
    std::filesystem::copy(FF_SOURCE_DIR "/content", to, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = to / broken.file;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::size_t at = text.find(broken.replace);
    ASSERT_NE(at, std::string::npos) << broken.file;
    text.replace(at, std::strlen(broken.replace), broken.with);
    std::ofstream(file, std::ios::trunc) << text;
}

TEST_F(LevelRunTest, ALevelThatCannotBeBuiltStopsTheCommandsNamingFileAndField) {
    for (const BrokenLevel& broken : kBrokenLevels) {
        SCOPED_TRACE(broken.what);
        testsupport::TempDir content;
        CopyBroken(content / "content", broken);
        options.contentDir = (content / "content").string();
        options.savedLevel = 2;  // the third level, which places a saw
        options.steps = "frames 2";
        testsupport::OutputCapture sim;
        EXPECT_EQ(app::RunSim(options), 2);
        std::string said = sim.Finish().err;
        EXPECT_NE(said.find(broken.named), std::string::npos) << said;
        EXPECT_NE(said.find("flexfling sim: the level scene did not load"), std::string::npos) << said;

        app::Options solve;
        solve.command = "solve";
        solve.contentDir = options.contentDir;
        solve.savedLevel = 3;
        testsupport::OutputCapture solving;
        EXPECT_EQ(app::RunSolve(solve), 2);
        said = solving.Finish().err;
        EXPECT_NE(said.find("level 3: cannot be built: "), std::string::npos) << said;
        EXPECT_NE(said.find(broken.named), std::string::npos) << said;
        engine::Log::SetThreshold(engine::LogLevel::Info);  // solve quietens the log
    }
}

// The next level, read when the scene reloads for it, stops the run the same way.
TEST_F(LevelRunTest, ALevelReachedInTheRunThatCannotBeBuiltStopsIt) {
    testsupport::TempDir content;
    CopyBroken(content / "content", kBrokenLevels[1]);
    options.contentDir = (content / "content").string();
    options.savedLevel = 1;  // the second level is whole, the third places the saw
    std::optional<app::LevelRun> run = Start();
    ASSERT_TRUE(run) << printed;
    engine::HeadlessRunner& runner = *run->runner;
    runner.Frames(2);
    game::LevelFlow::Of(runner.world()).CompleteLevel();
    testsupport::OutputCapture quiet;
    EXPECT_FALSE(runner.Run("wait 1; click NextButton; until OnLevelStarted 60; wait 5"));
    quiet.Finish();
    EXPECT_TRUE(runner.contentBroken());
    ASSERT_FALSE(runner.notes().empty());
    EXPECT_NE(runner.notes().back().find("content problems stopped the run"), std::string::npos) << runner.notes().back();
    EXPECT_NE(runner.notes().back().find(kBrokenLevels[1].named), std::string::npos) << runner.notes().back();
    EXPECT_NE(runner.notes().back().find("(1 later step not run)"), std::string::npos) << runner.notes().back();
    EXPECT_LT(runner.time(), 10.0) << "stopped at once, not after the steps' time";
}

}  // namespace
