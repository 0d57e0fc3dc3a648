/*
 * Drives a headless run of small demo scenes with scripted pointer steps and checks what comes
 * out, mostly down to the exact frame. Tests mostly build a Demo, which sets the static state
 * provider and owns the runner and its data directory, then call Load before any step. Steps go in
 * either as direct calls such as Throw and Hold or as text through Run; both advance the same
 * frame counter. Results are read back from the trace, the input, the state line, and the notes
 * and errors that tell why a step or a load did not go through.
 */
#include "engine/headless/HeadlessRunner.h"

#include "engine/render/Screen.h"
#include "engine/runtime/RunnerHooks.h"
#include "fixtures/DemoComponents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Built from the source directory given at compile time, so the tests find their content from
// whatever directory they are started in.
const std::filesystem::path kContent = std::filesystem::path(FF_SOURCE_DIR) / "tests/engine/headless/fixtures/content";

// One runner with its own data directory, so two runs in a test share no files there. The state
// provider is static, however: the end of one Demo clears it for any other still alive, which
// matters only if that one's state is read afterwards.
struct Demo {
    testsupport::TempDir data;
    std::unique_ptr<HeadlessRunner> runner;

    explicit Demo(std::string scene = "demo", uint64_t seed = 1, float dt = 1.0f / 60.0f, bool readsBar = true) {
        // Set before the runner exists and cleared after it is gone, so the provider is in place
        // for the runner's whole life.
        RunnerHooks::SetStateProvider(demo::DemoState);
        RunnerSettings s;
        s.contentDir = kContent;
        s.dataDir = data.path();
        s.scene = std::move(scene);
        s.seed = seed;
        s.dt = dt;
        s.registerTypes = demo::RegisterDemoTypes;
        // With readsBar false the setting stays unset, and a throw step then has no way to learn
        // the bar's value.
        if (readsBar) s.throwBar = demo::ReadBar;
        // A header word of the program's: scripts may hold it, the runner skips it.
        s.steps.AddHeader({"lives", "N", "the lives the demo starts with", engine::StepWord::Group::Header,
                           [](const std::vector<std::string_view>& a, engine::Step& step) {
                               step.value = std::string(a[0]);
                               return std::string();
                           }});
        runner = std::make_unique<HeadlessRunner>(std::move(s));
    }
    // The runner goes first, while the provider and the data directory are still there; clearing
    // the provider keeps it from leaking into the next test.
    ~Demo() {
        runner.reset();
        RunnerHooks::SetStateProvider(nullptr);
    }
    HeadlessRunner& operator*() { return *runner; }
    HeadlessRunner* operator->() { return runner.get(); }
};

// Everything a run shows: the trace, the final state and where it ended.
std::vector<std::string> Transcript(const std::string& scene, uint64_t seed, const std::string& steps) {
    // A fresh Demo for each call, so two transcripts can be alike only through scene, seed and
    // steps, not through state left by an earlier run.
    Demo run(scene, seed);
    EXPECT_TRUE(run->Load()) << (run->errors().empty() ? "" : run->errors()[0]);
    run->Run(steps);
    std::vector<std::string> out = run->TraceLines();
    out.push_back(run->StateLine());
    out.push_back("frame " + std::to_string(run->frame()));
    return out;
}

// Reads the event's first argument as a number; at() throws when there is none, so a malformed
// event fails the test.
float Arg0(const TraceEvent& e) { return e.args.at(0).get<float>(); }

}  // namespace

TEST(HeadlessRunner, SameSeedAndStepsGiveTheSameRunBitForBit) {
    // Mixes steps of fixed length with ones that end on what the game does (throw, until), so a
    // difference in game behaviour can also shift the frame count.
    const std::string steps = "throw 0.5; wait 1; hold 0.3; tap; frames 10; until OnTick 5; throw 1; wait 2";
    for (const char* scene : {"demo", "reload"}) {
        const auto a = Transcript(scene, 42, steps);
        const auto b = Transcript(scene, 42, steps);
        EXPECT_EQ(a, b) << scene;
        // Guards against two equal but nearly empty transcripts passing as the same run.
        EXPECT_GT(a.size(), 100u) << scene;
        EXPECT_NE(a, Transcript(scene, 43, steps)) << scene << ": the seed must matter";
    }
}

TEST(HeadlessRunner, TraceLinesCarryFrameGameTimeEventAndArgs) {
    Demo run;
    ASSERT_TRUE(run->Load());
    run->Frames(31);
    const auto ticks = run->Events("OnTick");
    ASSERT_EQ(ticks.size(), 1u);
    // The ticker starts in frame 1 (at 1/60 s) and waits 0.5 s: it resumes in frame 31.
    EXPECT_EQ(ticks[0].frame, 31u);
    const std::string line = HeadlessRunner::FormatTraceLine(ticks[0]);
    // rfind with position 0 tests for a prefix: the line is pinned up to the nested array, whose
    // contents are left open. The time is 31/60 = 0.51667, written with four decimals as 0.5167.
    EXPECT_EQ(line.rfind("{\"frame\":31,\"t\":0.5167,\"event\":\"OnTick\",\"args\":[1,[", 0), 0u) << line;

    TraceEvent e{74, 74.0 / 60.0, "OnGateTriggered", Json::array({"adder", 5})};
    EXPECT_EQ(HeadlessRunner::FormatTraceLine(e),
              R"({"frame":74,"t":1.2333,"event":"OnGateTriggered","args":["adder",5]})");
}

TEST(HeadlessRunner, TraceLinesAreHandedOutAsEventsAreRaised) {
    std::vector<std::string> printed;
    RunnerSettings s;
    s.contentDir = kContent;
    s.scene = "demo";
    s.registerTypes = demo::RegisterDemoTypes;
    // Set before Load, so the events raised while loading are handed out too; the lambda writes to
    // printed, which is declared before the runner and so outlives it.
    s.onTraceLine = [&](const std::string& line) { printed.push_back(line); };
    testsupport::TempDir data;
    s.dataDir = data.path();
    HeadlessRunner run(std::move(s));
    ASSERT_TRUE(run.Load());
    run.Run("tap; wait 1");
    EXPECT_EQ(printed, run.TraceLines());
    // The load's own events come first, at frame 0.
    ASSERT_FALSE(run.trace().empty());
    EXPECT_EQ(run.trace()[0].event, "OnWandererCreated");
    EXPECT_EQ(run.trace()[0].frame, 0u);
}

TEST(HeadlessRunner, ThrowReleasesOnTheFrameTheBarFirstReachesTheFraction) {
    struct Case { float fraction; float expectedThrow; };
    // The bar fills by 1/60 per frame; the throw takes the first value at or above F.
    const Case cases[] = {{0.5f, 0.5f}, {0.25f, 15.0f / 60.0f}, {0.0f, 1.0f / 60.0f}, {1.0f, 1.0f}};
    // A fraction of 0 still yields 1/60, since the bar must be reported once before the throw can
    // compare it. For 0.25 the release comes at the 15th value, 15/60.
    for (const Case& c : cases) {
        Demo run;
        ASSERT_TRUE(run->Load());
        ASSERT_EQ(run->Throw(c.fraction), StepResult::Done);
        const auto throws = run->Events("OnThrow");
        ASSERT_EQ(throws.size(), 1u) << c.fraction;
        EXPECT_NEAR(Arg0(throws[0]), c.expectedThrow, 1e-5f) << c.fraction;
        // The release was delivered in the step's last frame.
        EXPECT_EQ(throws[0].frame, run->frame());
        EXPECT_FALSE(run->input().held());
    }
}

TEST(HeadlessRunner, ThrowReleasesWhenTheBarStopsRising) {
    // In this scene the bar stops at 0.3, short of the 0.9 asked for. The step still ends as Done,
    // and the throw carries the value reached.
    Demo run("tutorial");
    ASSERT_TRUE(run->Load());
    EXPECT_EQ(run->Throw(0.9f), StepResult::Done);
    const auto throws = run->Events("OnThrow");
    ASSERT_EQ(throws.size(), 1u);
    EXPECT_NEAR(Arg0(throws[0]), 0.3f, 1e-5f);
}

TEST(HeadlessRunner, HoldKeepsThePointerDownForItsGameTime) {
    Demo run;
    ASSERT_TRUE(run->Load());
    run->Frames(1);
    // Drops the first frame's events so that the counts below belong to the hold alone; the frame
    // counter keeps running, from 1.
    run->ClearTrace();
    EXPECT_EQ(run->Hold(0.5), StepResult::Done);
    // 30 held frames (each reporting the bar), then the release frame.
    EXPECT_EQ(run->Events("OnThrowBarUpdate").size(), 30u);
    EXPECT_EQ(run->Events("OnPress").size(), 1u);
    // Frames 2 to 31 are held and frame 32 delivers the release.
    EXPECT_EQ(run->frame(), 32u);
    ASSERT_EQ(run->Events("OnThrow").size(), 1u);
    EXPECT_NEAR(Arg0(run->Events("OnThrow")[0]), 0.5f, 1e-5f);

    // hold 0 is still one held frame; tap is a press frame and a release frame.
    run->ClearTrace();
    run->Hold(0);
    EXPECT_EQ(run->Events("OnThrow").size(), 1u);
    EXPECT_EQ(run->frame(), 34u);
    run->Tap();
    EXPECT_EQ(run->Events("OnThrow").size(), 2u);
    EXPECT_EQ(run->frame(), 36u);

    // tap X Y is the same tap at a screen point, where the pointer then stays.
    EXPECT_TRUE(run->Run("tap 120 340.5"));
    EXPECT_EQ(run->Events("OnThrow").size(), 3u);
    EXPECT_EQ(run->frame(), 38u);
    EXPECT_EQ(run->input().position(), Vec2(120.0f, 340.5f));
}

TEST(HeadlessRunner, StepsAtAFrameActBeforeThatFrameAndRefuseOneAlreadyRun) {
    Demo run;
    ASSERT_TRUE(run->Load());
    // The frame numbers are absolute, counted from the start of the run, not from the step before.
    // Nothing but run-to 30 carries the run past the last press and release, so it ends at exactly
    // 30.
    EXPECT_TRUE(run->Run("screen 3 300 200; press 5 40 50; release 20 41 -2; press 25; release 25; run-to 30"));
    EXPECT_EQ(run->frame(), 30u);
    const std::vector<TraceEvent> presses = run->Events("OnPress"), throws = run->Events("OnThrow");
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].frame, 5u);
    EXPECT_EQ(presses[1].frame, 25u);  // pressed and released before frame 25: both seen,
    ASSERT_EQ(throws.size(), 2u);
    EXPECT_EQ(throws[0].frame, 20u);
    EXPECT_EQ(throws[1].frame, 26u);  // the release in the next frame
    EXPECT_EQ(run->input().position(), Vec2(41.0f, -2.0f));  // a bare press or release stays put
    EXPECT_EQ(run->world().Service<Screen>().width(), 300);
    EXPECT_EQ(run->world().Service<Screen>().height(), 200);

    // The step is well formed and is refused only when its turn comes: the 5 frames have run by
    // then, taking the run from 30 to 35.
    EXPECT_FALSE(run->Run("frames 5; press 12"));
    ASSERT_EQ(run->notes().size(), 1u);
    EXPECT_NE(run->notes()[0].find("step 'press 12': frame 12 has already run (the run is at frame 35)"), std::string::npos)
        << run->notes()[0];
    // Header steps set the run up; the runner skips them.
    EXPECT_TRUE(run->Run("seed 4; dt 0.02; lives 3; content 0123456789abcdef"));
    EXPECT_EQ(run->frame(), 35u);
}

TEST(HeadlessRunner, WaitAndFramesCountGameTime) {
    struct Case { float dt; std::string steps; uint64_t frames; };
    const Case cases[] = {
        {1.0f / 60.0f, "wait 1", 60},
        {1.0f / 60.0f, "wait 0", 0},
        {1.0f / 60.0f, "wait 0.01", 1},
        {0.7f, "wait 7", 10},  // float deltas sum to a hair under 7 s
        {0.1f, "frames 25; wait 0.5", 30},
    };
    // A wait rounds up to whole frames: 0.01 s is less than one frame of 1/60 s yet takes one,
    // while a wait of 0 takes none. The last case adds 25 frames and 0.5 / 0.1 = 5 more.
    for (const Case& c : cases) {
        Demo run("demo", 1, c.dt);
        ASSERT_TRUE(run->Load());
        EXPECT_TRUE(run->Run(c.steps));
        EXPECT_EQ(run->frame(), c.frames) << c.steps;
    }
}

TEST(HeadlessRunner, UntilStopsAtTheEventOrGivesUpAtItsLimit) {
    Demo run;
    ASSERT_TRUE(run->Load());
    EXPECT_EQ(run->Until("OnTick"), StepResult::Done);
    EXPECT_EQ(run->frame(), 31u);
    EXPECT_EQ(run->trace().back().event, "OnTick");
    EXPECT_EQ(run->trace().back().frame, run->frame());

    EXPECT_EQ(run->Until("OnNeverRaised", 2.0), StepResult::TimedOut);
    // The limit counts from the call: 2 s are 120 frames, and 31 + 120 = 151.
    EXPECT_EQ(run->frame(), 151u);

    // Through the step language the timeout becomes a note with the step's position.
    EXPECT_FALSE(run->Run("tap\nuntil OnNeverRaised 0.5", "script.txt"));
    ASSERT_EQ(run->notes().size(), 1u);
    EXPECT_EQ(run->notes()[0], "script.txt:2:1: step 'until OnNeverRaised 0.5': OnNeverRaised was not raised within 0.5 s");
}

TEST(HeadlessRunner, TimeLimitCutsStepsShortAndRunUntilTimeRunsOn) {
    Demo run;
    ASSERT_TRUE(run->Load());
    run->SetTimeLimit(1.0);
    // The wait uses 30 frames and the hold gets the other 30 of the 1 s limit. Run still returns
    // true, as reaching the limit is not a failed step; the note is what tells of the cut.
    EXPECT_TRUE(run->Run("wait 0.5; hold 5; tap"));
    EXPECT_EQ(run->frame(), 60u);
    ASSERT_EQ(run->notes().size(), 1u);
    EXPECT_NE(run->notes()[0].find("step 'hold 5': stopped at the time limit of 1 s (1 later step not run)"),
              std::string::npos)
        << run->notes()[0];

    Demo other;
    ASSERT_TRUE(other->Load());
    other->Run("frames 6");
    // The time is a point on the run's clock, not a duration: from frame 6 the run goes on to
    // frame 30, not 36.
    other->RunUntilTime(0.5);
    EXPECT_EQ(other->frame(), 30u);
    other->RunUntilTime(0.25);  // already past
    EXPECT_EQ(other->frame(), 30u);

    // A wait far longer than any run, cut short by the limit like any other.
    Demo endless;
    ASSERT_TRUE(endless->Load());
    endless->SetTimeLimit(1.0);
    EXPECT_TRUE(endless->Run("wait 3600"));
    EXPECT_EQ(endless->frame(), 60u);
    ASSERT_EQ(endless->notes().size(), 1u);
    EXPECT_NE(endless->notes()[0].find("stopped at the time limit of 1 s"), std::string::npos) << endless->notes()[0];
}

TEST(HeadlessRunner, StateComesFromTheGamesProvider) {
    Demo run;
    ASSERT_TRUE(run->Load());
    run->Run("throw 0.2; throw 0.4");
    EXPECT_EQ(run->State()["throws"], 2);
    EXPECT_EQ(run->StateLine().rfind("{\"state\":{\"throws\":2,\"wanderer\":[", 0), 0u) << run->StateLine();
}

TEST(HeadlessRunner, AThrowSeesTheBarOnlyThroughTheGamesReading) {
    {
        // The bar is reported, but nobody told the runner which event it is.
        Demo run("demo", 1, 1.0f / 60.0f, /*readsBar=*/false);
        ASSERT_TRUE(run->Load());
        EXPECT_FALSE(run->Run("throw 0.5"));
        ASSERT_EQ(run->notes().size(), 1u);
        EXPECT_NE(run->notes()[0].find("the throw bar was not updated while the pointer was held"), std::string::npos)
            << run->notes()[0];
        EXPECT_FALSE(run->input().held()) << "released at the limit";
    }
    // Checked outside the block, because the sink goes away only when Demo is destroyed.
    EXPECT_FALSE(RunnerHooks::tracing()) << "sink removed with the runner";
}
TEST(HeadlessRunner, BadContentAndBadStepsAreReportedNotRun) {
    {
        Demo run("broken");
        EXPECT_FALSE(run->Load());
        ASSERT_FALSE(run->errors().empty());
        bool namesFile = false;
        // Looks through all errors, so the test does not depend on which is reported first.
        for (const auto& e : run->errors()) namesFile |= e.find("scenes/broken.json") != std::string::npos;
        EXPECT_TRUE(namesFile) << run->errors()[0];
    }
    {
        Demo run("missing");
        EXPECT_FALSE(run->Load());
        EXPECT_FALSE(run->errors().empty());
    }
    {
        Demo run;
        ASSERT_TRUE(run->Load());
        // The whole script is parsed before its first step runs, so the valid tap is held back as
        // well. The error's column 6 is where jump starts in the text.
        EXPECT_FALSE(run->Run("tap; jump 3", "--do"));
        EXPECT_EQ(run->frame(), 0u) << "nothing runs when a step is bad";
        ASSERT_EQ(run->errors().size(), 1u);
        EXPECT_EQ(run->errors()[0].rfind("--do:1:6: step 2 'jump 3'", 0), 0u) << run->errors()[0];
    }
    {
        // The delta is checked by Load rather than the constructor, so the runner can be built
        // with a negative one and the refusal shows up in errors().
        Demo run("demo", 1, -0.5f);
        EXPECT_FALSE(run->Load());
        ASSERT_EQ(run->errors().size(), 1u);
        EXPECT_NE(run->errors()[0].find("frame delta"), std::string::npos);
    }
}
