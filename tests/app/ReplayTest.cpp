// The fixed-step play loop on the real level, driven headless with synthetic platform events:
// the same wall-clock input gives the same game at 30, 60 and 120 Hz; a recorded session
// replays through `flexfling sim --script` to the same trace, bit for bit; a recording is
// refused on other content.
#include "app/common/Commands.h"
#include "app/common/LevelRun.h"
#include "app/common/PlayRecording.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FixedStepLoop.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kContent = FF_SOURCE_DIR "/content";

struct Change {
    double time;  // seconds of real time from the session's start
    bool held;
    float x = 270.0f, y = 300.0f;
};

// The tutorial's first two throws with the good holds (about 38 and 43 steps of the bar), a
// quick tap in between that falls inside one 30 Hz display frame (while the player is still
// on his way: ignored), and a press and release inside one step (a short throw).
const std::vector<Change> kTimeline = {
    {0.805, true},  {0.805 + 38.2 / 60, false},  // lands on the first base
    {3.9031, true}, {3.9131, false},             // 10 ms
    {4.5002, true}, {4.5032, false},             // 3 ms
    {6.002, true},  {6.002 + 43.3 / 60, false},  // the second segment
};
constexpr double kSeconds = 11.0;

struct Session {
    std::vector<std::string> trace;
    nlohmann::json state;
    uint64_t frames = 0;
};

// Plays `timeline` with display frames at `rate` Hz (a little uneven, the last at kSeconds)
// as `flexfling play` does: the platform's events reach the loop at the first display frame at or after their
// time, the screen size is set before each display frame's steps. With `record`, the session
// is written there as `play --record` writes it; `resizeAt` changes the window's size then.
Session Play(double rate, const std::vector<Change>& timeline, const std::string& record = "", double resizeAt = -1.0,
             bool finish = true) {
    testsupport::TempDir data;
    engine::HeadlessRunner runner(app::LevelRunnerSettings(kContent, data.path()));
    EXPECT_TRUE(runner.Load());
    engine::FixedStepLoop loop(runner.world(), runner.pointer());
    app::Options options;
    options.contentDir = kContent.string();
    options.recordFile = record;
    std::string checksum, error;
    std::unique_ptr<engine::StepRecorder> recorder;
    if (!record.empty()) {
        recorder = app::OpenPlayRecording(options, checksum, error);
        EXPECT_TRUE(recorder) << error;
        if (recorder) app::BeginPlayRecording(*recorder, runner.world(), loop, options, checksum);
    }
    loop.Start(0.0);
    std::size_t next = 0;
    // The last display frame is at kSeconds exactly, so every rate has run the same steps.
    for (int k = 0;; ++k) {
        double now = (k + 0.3 * std::sin(k * 2.3)) / rate;
        if (now >= kSeconds) now = kSeconds;
        for (; next < timeline.size() && timeline[next].time <= now; ++next)
            loop.PointerChanged(timeline[next].time, {timeline[next].held, engine::Vec2(timeline[next].x, timeline[next].y)});
        const bool resized = resizeAt >= 0.0 && now >= resizeAt;
        runner.world().Service<engine::Screen>().SetSize(resized ? 600 : 540, resized ? 1000 : 960);
        loop.DisplayFrame(now);
        if (now == kSeconds) break;
    }
    if (recorder && finish) {
        EXPECT_TRUE(recorder->Finish(&error)) << error;
    }
    return {runner.TraceLines(), runner.State(), runner.frame()};
}

// `flexfling sim --script FILE --trace` in process: its exit code, stdout lines and stderr.
struct SimResult {
    int code;
    std::vector<std::string> lines;
    std::string errors;
};
SimResult Sim(app::Options options) {
    testsupport::TempDir data;
    options.command = "sim";
    options.trace = true;
    if (options.contentDir.empty()) options.contentDir = kContent.string();
    options.dataDir = data.path().string();
    testsupport::OutputCapture capture;
    const int code = app::RunSim(options);
    const testsupport::CapturedOutput printed = capture.Finish();
    std::istringstream out(printed.out);
    SimResult r{code, {}, printed.err};
    for (std::string line; std::getline(out, line);) r.lines.push_back(line);
    return r;
}

int Count(const std::vector<std::string>& trace, const std::string& event) {
    int n = 0;
    for (const std::string& line : trace) n += line.find("\"event\":\"" + event + "\"") != std::string::npos;
    return n;
}

}  // namespace

TEST(Replay, TheSameInputGivesTheSameGameAt30_60And120Hz) {
    const Session at60 = Play(60.0, kTimeline);
    // The session is a real one: the throws went through both gates (the 3 ms tap made a
    // short throw of its own in between).
    EXPECT_EQ(Count(at60.trace, "OnGateTriggered"), 2) << at60.state.dump();
    EXPECT_EQ(Count(at60.trace, "OnPlayerPositionResetted"), 3) << at60.state.dump();
    for (double rate : {30.0, 120.0}) {
        const Session other = Play(rate, kTimeline);
        EXPECT_EQ(other.frames, at60.frames) << rate;
        EXPECT_EQ(other.trace, at60.trace) << rate << " Hz";
        EXPECT_EQ(other.state, at60.state) << rate << " Hz";
    }
}

TEST(Replay, ARecordedSessionReplaysToTheSameTraceBitForBit) {
    testsupport::TempDir dir;
    const std::string file = (dir / "session.steps").string();
    // At 30 Hz, with the window resized half way: every step replays as it ran.
    const Session session = Play(30.0, kTimeline, file, 5.0);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header carries the whole saved record the session began with (a first run's: level 0,
    // no money, the environments the first record unlocks).
    EXPECT_NE(text.find("\nseed 1\ndt 0.016666666666666666\nsaved-level 0\nsaved-money 0\nsaved-environments "),
              std::string::npos) << text;
    EXPECT_NE(text.find("\nscreen 1 540 960\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" 600 1000\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n# frame times to frame "), std::string::npos) << text;
    EXPECT_NE(text.find("\nrun-to " + std::to_string(session.frames) + "\n"), std::string::npos) << text;

    app::Options options;
    options.scriptFile = file;
    const SimResult replay = Sim(options);
    EXPECT_EQ(replay.code, 0) << replay.errors;
    EXPECT_EQ(replay.lines, session.trace);

    // A setting on the command line that disagrees with the recording is refused.
    options.seedGiven = true;
    options.seed = 2;
    const SimResult seeded = Sim(options);
    EXPECT_EQ(seeded.code, 2);
    EXPECT_NE(seeded.errors.find(file + " says 'seed 1' but the command line says '--seed 2'"), std::string::npos)
        << seeded.errors;
}

// A session that ended with 91 gems and two worlds replays on the record it began with, so
// the replay ends where it ended; a recording made before money and environments were
// written keeps the file's; a name that is not an environment is refused.
TEST(Replay, TheHeaderSetsTheWholeSavedRecordAndOldRecordingsKeepTheFilesOwn) {
    struct Case {
        const char* what;
        std::string header;
        int code;
        int money;
        std::vector<std::string> environments;  // empty with code 2: not checked
    };
    const Case cases[] = {
        {"the whole record", "saved-level 12\nsaved-money 91\nsaved-environments punchIslands,desertOfPower\n", 0, 91,
         {"punchIslands", "desertOfPower"}},
        {"no environment unlocked", "saved-level 3\nsaved-money 5\nsaved-environments none\n", 0, 5, {}},
        {"an old recording: the level only, the rest from the file (a first run's)", "saved-level 3\n", 0, 0, {}},
        {"a bad name", "saved-level 3\nsaved-environments punchIslands,moon\n", 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::filesystem::path script = dir / "session.steps";
        std::ofstream(script) << "seed 1\n" << c.header << "frames 3\n";
        app::Options options;
        options.scriptFile = script.string();
        options.state = true;
        const SimResult r = Sim(options);
        ASSERT_EQ(r.code, c.code) << r.errors;
        if (c.code != 0) {
            EXPECT_NE(r.errors.find("'moon' is not an environment"), std::string::npos) << r.errors;
            continue;
        }
        ASSERT_FALSE(r.lines.empty());
        const nlohmann::json saved = nlohmann::json::parse(r.lines.back())["state"]["saved"];
        EXPECT_EQ(saved["currentMoney"], c.money);
        std::vector<std::string> environments;
        for (const auto& e : saved["environmentsUnlocked"]) environments.push_back(e.get<std::string>());
        EXPECT_EQ(environments, c.environments);
    }
}

TEST(Replay, ARecordingCutShortByACrashReplaysUpToItsLastInput) {
    testsupport::TempDir dir;
    const std::string file = (dir / "crashed.steps").string();
    const Session session = Play(60.0, kTimeline, file, -1.0, /*finish=*/false);  // no run-to: as a crash leaves it
    app::Options options;
    options.scriptFile = file;
    const SimResult replay = Sim(options);
    EXPECT_EQ(replay.code, 0) << replay.errors;
    // The last change (the second release) was delivered before frame F: the replay runs
    // the frames before it, and they are the session's.
    std::ifstream in(file);
    uint64_t last = 0;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("release ", 0) == 0) last = std::stoull(line.substr(8));
    ASSERT_GT(last, 300u);
    std::vector<std::string> before;
    for (const std::string& line : session.trace)
        if (nlohmann::json::parse(line)["frame"].get<uint64_t>() < last) before.push_back(line);
    EXPECT_EQ(replay.lines, before);
    EXPECT_LT(replay.lines.size(), session.trace.size());
}

TEST(Replay, ARecordingIsRefusedOnOtherContentNamingBothChecksums) {
    testsupport::TempDir dir;
    const std::string file = (dir / "session.steps").string();
    std::filesystem::copy(kContent, dir / "content", std::filesystem::copy_options::recursive);
    app::Options options;
    options.contentDir = (dir / "content").string();
    options.recordFile = file;
    std::string recorded, error;
    {
        std::unique_ptr<engine::StepRecorder> recorder = app::OpenPlayRecording(options, recorded, error);
        ASSERT_TRUE(recorder) << error;
    }
    std::ofstream(file) << "seed 1\ncontent " << recorded << "\npress 5 10 10\nrelease 9 10 10\n";
    std::ofstream(dir / "content/design.json", std::ios::app) << "\n";  // one byte more
    std::string changed;
    ASSERT_TRUE(app::OpenPlayRecording(options, changed, error)) << error;
    ASSERT_NE(changed, recorded);

    options.scriptFile = file;
    options.recordFile.clear();
    const SimResult r = Sim(options);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.lines.empty());
    EXPECT_NE(r.errors.find("flexfling sim: " + file + " was recorded with content " + recorded + ", but '" +
                            options.contentDir + "' has content " + changed),
              std::string::npos)
        << r.errors;
}

TEST(Replay, ABadRecordingPathIsReportedAndAnExistingFileIsKeptUntilASessionBegins) {
    FF_SKIP_ON_WEB("it records onto a FIFO, which the web's file system does not have");
    testsupport::TempDir dir;
    app::Options options;
    options.contentDir = kContent.string();
    std::string checksum, error;
    options.recordFile = (dir / "no/such/folder/x.steps").string();
    EXPECT_FALSE(app::OpenPlayRecording(options, checksum, error));
    EXPECT_NE(error.find("cannot record into '" + options.recordFile + "': No such file or directory"), std::string::npos)
        << error;
    options.recordFile = dir.path().string();
    EXPECT_FALSE(app::OpenPlayRecording(options, checksum, error));
    EXPECT_NE(error.find("it is a directory"), std::string::npos) << error;
    // A FIFO's open would wait for a reader before the window opens; a device is no file.
    options.recordFile = (dir / "steps.fifo").string();
    ASSERT_EQ(::mkfifo(options.recordFile.c_str(), 0600), 0);
    EXPECT_FALSE(app::OpenPlayRecording(options, checksum, error));
    EXPECT_NE(error.find("cannot record into '" + options.recordFile + "': not a regular file"), std::string::npos) << error;
    options.recordFile = "/dev/null";
    EXPECT_FALSE(app::OpenPlayRecording(options, checksum, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    // Opened but no session began (the window could not open): an older recording stays, a
    // file the recorder made goes.
    options.recordFile = (dir / "old.steps").string();
    std::ofstream(options.recordFile) << "tap\n";
    EXPECT_TRUE(app::OpenPlayRecording(options, checksum, error));
    std::ifstream old(options.recordFile);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()), "tap\n");
    options.recordFile = (dir / "new.steps").string();
    EXPECT_TRUE(app::OpenPlayRecording(options, checksum, error));
    EXPECT_FALSE(std::filesystem::exists(options.recordFile));
}
