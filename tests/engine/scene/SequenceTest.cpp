/*
 * Runs coroutine sequences owned by a component and checks the exact frame on which each part of
 * them executes. Starting a sequence runs it at once up to its first wait; after that it moves on
 * only while RunFrame steps the world by 1/60 s. The sequences write marks of the form name@frame
 * into the host's log, and the tests compare that log. Frame 0 means before the first RunFrame.
 */
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Host : Component {
    std::vector<std::string> log;
    uint64_t Frame() const { return world().time().frameCount; }
    void Mark(const std::string& s) { log.push_back(s + "@" + std::to_string(Frame())); }

    Sequence Waits(float s) {
        Mark("begin");
        co_await Wait(s);
        Mark("end");
    }
    Sequence RealWaits(float s) {
        co_await WaitReal(s);
        Mark("real");
    }
    Sequence Frames() {
        co_await NextFrame();
        Mark("f1");
        co_await NextFrame();
        Mark("f2");
    }
    Sequence Child() {
        Mark("child-begin");
        co_await Wait(0.1f);
        Mark("child-end");
    }
    Sequence Parent() {
        // The child is not started through StartSequence; awaiting it is what runs it, and its end
        // resumes this body.
        co_await Child();
        Mark("parent-after");
    }
    Sequence LateParent() {  // starts its child from a resume, not from its own start
        co_await NextFrame();
        co_await Child();
        Mark("parent-after");
    }
    bool flag = false;
    Sequence Until() {
        // The lambda reads the flag through the host, so a test can change it between frames.
        co_await WaitUntil([this] { return flag; });
        Mark("until");
    }
};

class SequenceTest : public ::testing::Test {
protected:
    // Must stay declared before host, whose initialiser creates an object in it.
    World world;
    Host& host = world.CreateObject("host").AddComponent<Host>();
    void Frames(int n) { for (int i = 0; i < n; ++i) RunFrame(world, kDt); }
};

TEST_F(SequenceTest, RunsSynchronouslyToItsFirstWait) {
    SequenceHandle h = host.StartSequence(host.Waits(0.2f));
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0"}));
    EXPECT_TRUE(h.running());
}

TEST_F(SequenceTest, ScaledWaitResumesOnTheFrameItsTimeIsReached) {
    Frames(1);
    host.StartSequence(host.Waits(0.2f));  // started at t = 1/60
    // Frame 12 is 11/60 s after the start, one frame short of the 12/60 s that 0.2 s takes, so
    // only "begin" is logged.
    Frames(11);
    EXPECT_EQ(host.log.size(), 1u);
    Frames(1);  // t = 13/60 = 1/60 + 0.2
    EXPECT_EQ(host.log.back(), "end@13");
}

TEST_F(SequenceTest, TimeScaleSlowsScaledWaitsButNotRealOnes) {
    world.time().timeScale = 0.0f;
    host.StartSequence(host.Waits(0.1f));
    host.StartSequence(host.RealWaits(0.1f));
    // 0.1 s is six frames of real time, so five must not be enough.
    Frames(5);
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0"}));
    Frames(1);
    EXPECT_EQ(host.log.back(), "real@6");
    Frames(60);
    EXPECT_EQ(host.log.size(), 2u) << "scaled time stands still at time scale 0";
}

TEST_F(SequenceTest, NextFrameNeverResumesInTheFrameItWasStarted) {
    host.StartSequence(host.Frames());
    Frames(2);
    EXPECT_EQ(host.log, (std::vector<std::string>{"f1@1", "f2@2"}));
}

TEST_F(SequenceTest, AwaitingAChildGoesOnInTheFrameTheChildFinishes) {
    host.StartSequence(host.Parent());
    EXPECT_EQ(host.log, (std::vector<std::string>{"child-begin@0"}));
    Frames(8);
    EXPECT_EQ(host.log, (std::vector<std::string>{"child-begin@0", "child-end@6", "parent-after@6"}));
    host.log.clear();
    // Eight frames have passed. NextFrame resumes in frame 9, the child starts there, and its 0.1
    // s ends six frames later, in 15.
    host.StartSequence(host.LateParent());
    Frames(8);
    EXPECT_EQ(host.log, (std::vector<std::string>{"child-begin@9", "child-end@15", "parent-after@15"}));
}

TEST_F(SequenceTest, StoppingASequenceStopsTheOneItAwaits) {
    SequenceHandle parent = host.StartSequence(host.Parent());
    Frames(2);
    parent.Stop();
    // Runs well past frame 6, where the child would have logged its end had it outlived its
    // parent.
    Frames(10);
    EXPECT_EQ(host.log, (std::vector<std::string>{"child-begin@0"}));
    EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

TEST_F(SequenceTest, WaitUntilTestsOncePerFrame) {
    host.StartSequence(host.Until());
    Frames(3);
    EXPECT_TRUE(host.log.empty());
    // Set after frame 3 has run, so the test in frame 4 is the first to see it.
    host.flag = true;
    Frames(1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"until@4"}));
}

TEST_F(SequenceTest, StoppingAndDestroyingTheOwnerEndSequences) {
    SequenceHandle a = host.StartSequence(host.Waits(0.05f));
    a.Stop();
    EXPECT_FALSE(a.running());
    // The wait was three frames long, so five would reveal a sequence that was still alive.
    Frames(5);
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0"}));

    SequenceHandle b = host.StartSequence(host.Waits(0.05f));
    // Destruction takes effect by the end of the next frame. The handle must still answer after
    // its owner is gone, but host must not be used from here on.
    world.Destroy(host.object());
    Frames(1);
    EXPECT_FALSE(b.running());
    EXPECT_EQ(world.sequences().RunningCount(), 0u);
}

}  // namespace
