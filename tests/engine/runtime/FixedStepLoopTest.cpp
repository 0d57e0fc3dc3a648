// The fixed-step accumulator and the loop that delivers each pointer change to the step its
// time belongs to, at any display rate.
#include "engine/input/Input.h"
#include "engine/runtime/FixedStepClock.h"
#include "engine/runtime/FixedStepLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

// Steps each display frame runs when frames come at `rate` Hz for `seconds`.
std::vector<int> StepsAt(double rate, double seconds, int maxSteps = 6) {
    FixedStepClock clock(kStep, maxSteps);
    clock.Start(0.0);
    std::vector<int> out;
    for (int k = 1; k / rate <= seconds + 1e-9; ++k) {
        const int n = clock.Advance(k / rate);
        for (int i = 0; i < n; ++i) clock.StepDone();
        out.push_back(n);
    }
    return out;
}

int Sum(const std::vector<int>& v) {
    int s = 0;
    for (int n : v) s += n;
    return s;
}

}  // namespace

TEST(FixedStepClock, RunsSixtyStepsASecondAtEveryDisplayRate) {
    const struct {
        double rate;
        int perFrameMin, perFrameMax;
    } cases[] = {{30.0, 2, 2}, {60.0, 0, 2}, {120.0, 0, 1}, {144.0, 0, 1}, {24.0, 2, 3}};
    for (const auto& c : cases) {
        const std::vector<int> steps = StepsAt(c.rate, 2.0);
        // Two seconds are 120 steps, less at most the one still accumulating.
        EXPECT_GE(Sum(steps), 119) << c.rate;
        EXPECT_LE(Sum(steps), 120) << c.rate;
        for (int n : steps) {
            EXPECT_GE(n, c.perFrameMin) << c.rate;
            EXPECT_LE(n, c.perFrameMax) << c.rate;
        }
    }
    EXPECT_EQ(Sum(StepsAt(120.0, 1.0)), 60);  // 120 Hz: one step every other display frame
}

TEST(FixedStepClock, AStallRunsAtMostTheCapAndTheRestIsDropped) {
    FixedStepClock clock(kStep, 6);
    clock.Start(10.0);
    EXPECT_EQ(clock.Advance(10.0 + 0.5 * kStep), 0);
    EXPECT_NEAR(clock.alpha(), 0.5, 1e-9);
    // A two-second breakpoint: six steps, not 120.
    EXPECT_EQ(clock.Advance(12.0), 6);
    for (int i = 0; i < 6; ++i) clock.StepDone();
    EXPECT_NEAR(clock.dropped(), 2.0 - 6 * kStep, 1e-9);
    // The grid moved: the next step ends one step after the stall's last.
    EXPECT_NEAR(clock.stepEnd(), 12.0 + kStep, 1e-9);
    EXPECT_EQ(clock.Advance(12.0 + kStep), 1);
    clock.StepDone();
    // A minimised stretch: nothing is due after it.
    clock.Resync(50.0);
    EXPECT_EQ(clock.Advance(50.0 + 0.9 * kStep), 0);
    EXPECT_NEAR(clock.dropped(), 2.0 - 6 * kStep + 50.0 - (12.0 + kStep), 1e-9);
}

namespace {

// What the game sees of the pointer, frame by frame: "frame:DHR" for the frames where it
// went down, was held or was released (D, H, R; '-' when not).
struct PointerLog : Component {
    std::vector<std::string> lines;
    void OnUpdate() override {
        const Input& in = world().Service<Input>();
        if (!in.wentDown() && !in.held() && !in.released()) return;
        std::string s = std::to_string(world().time().frameCount) + ":";
        s += in.wentDown() ? 'D' : '-';
        s += in.held() ? 'H' : '-';
        s += in.released() ? 'R' : '-';
        lines.push_back(s);
    }
};

struct Change {
    double time;
    bool held;
};

struct Seen : StepObserver {
    std::vector<std::string> delivered;
    int displayFrames = 0;
    void OnPointer(uint64_t frame, const PointerState& s) override {
        delivered.push_back(std::to_string(frame) + (s.held ? "v" : "^"));
    }
    void OnStep(uint64_t) override {}
    void OnDisplayFrame(double, int) override { ++displayFrames; }
};

// Plays `changes` (real times from the loop's start) with display frames at `rate` Hz, a
// little uneven, for `seconds`; each change reaches the loop at the first display frame at
// or after its time, as the platform's events do.
std::vector<std::string> Session(double rate, const std::vector<Change>& changes, double seconds, Seen* seen = nullptr) {
    World world;
    ScriptedPointer pointer;
    world.Service<Input>().SetSource(&pointer);
    auto& log = world.CreateObject("log").AddComponent<PointerLog>();
    FixedStepLoop loop(world, pointer);
    if (seen) loop.SetObserver(seen);
    loop.Start(0.0);
    std::size_t next = 0;
    for (int k = 0;; ++k) {
        // Up to a quarter of a display frame early or late, never out of order.
        const double now = (k + 0.25 * std::sin(k * 1.7)) / rate;
        if (now > seconds) break;
        for (; next < changes.size() && changes[next].time <= now; ++next)
            loop.PointerChanged(changes[next].time, {changes[next].held, Vec2(10.0f, 20.0f)});
        loop.DisplayFrame(now);
    }
    return log.lines;
}

}  // namespace

TEST(FixedStepLoop, EachChangeReachesTheStepItsTimeBelongsToAtAnyDisplayRate) {
    // A hold, then a press and release 10 ms apart (inside one 30 Hz display frame and one
    // step), then a press and release in two steps of one 30 Hz display frame.
    const std::vector<Change> changes = {
        {0.105, true}, {0.405, false}, {0.510, true}, {0.520, false}, {0.6010, true}, {0.6210, false},
    };
    Seen at60;
    const std::vector<std::string> expected = Session(60.0, changes, 1.0, &at60);
    // The grid starts 1.5 steps before the loop: step k covers ((k-2.5)/60, (k-1.5)/60].
    // 0.105 s is in step 8, 0.405 in step 26, 0.510 and 0.520 both in step 33, 0.601 in 38,
    // 0.621 in 39.
    EXPECT_EQ(at60.delivered, (std::vector<std::string>{"8v", "26^", "33v", "33^", "38v", "39^"}));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected.front(), "8:DH-");
    EXPECT_EQ(expected[expected.size() - 5], "26:--R");
    EXPECT_EQ(expected[expected.size() - 4], "33:DH-");  // the quick tap: down and held in 33,
    EXPECT_EQ(expected[expected.size() - 3], "34:--R");  // released in the next frame
    EXPECT_EQ(expected[expected.size() - 2], "38:DH-");
    EXPECT_EQ(expected.back(), "39:--R");
    for (double rate : {30.0, 120.0, 144.0, 24.0}) EXPECT_EQ(Session(rate, changes, 1.0), expected) << rate << " Hz";
}

TEST(FixedStepLoop, DisplayFramesAtTheStepRateRunOneStepEachDespiteJitter) {
    World world;
    ScriptedPointer pointer;
    world.Service<Input>().SetSource(&pointer);
    FixedStepLoop loop(world, pointer);
    loop.Start(5.0);
    for (int k = 0; k < 600; ++k) {
        const double jitter = 0.45 * kStep * std::sin(k * 1.3);  // up to 7.5 ms either way
        ASSERT_EQ(loop.DisplayFrame(5.0 + k * kStep + jitter), 1) << k;
    }
}

TEST(FixedStepLoop, ChangesFromAStallReachTheFirstStepAfterIt) {
    World world;
    ScriptedPointer pointer;
    world.Service<Input>().SetSource(&pointer);
    FixedStepLoop loop(world, pointer);
    Seen seen;
    loop.SetObserver(&seen);
    loop.Start(0.0);
    EXPECT_EQ(loop.DisplayFrame(0.0), 1);  // the first display frame runs the first step
    loop.PointerChanged(0.5, {true, Vec2(0.0f)});
    loop.PointerChanged(0.4, {false, Vec2(0.0f)});  // out of order: taken as at 0.5
    EXPECT_EQ(loop.DisplayFrame(1.0), 6);           // capped
    EXPECT_EQ(seen.delivered, (std::vector<std::string>{"2v", "2^"}));
    EXPECT_EQ(world.time().frameCount, 7u);
    EXPECT_EQ(loop.pendingChanges(), 0u);
    EXPECT_FLOAT_EQ(world.time().deltaTime, float(kStep));
}
