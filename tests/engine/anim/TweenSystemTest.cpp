/*
 * Checks the tween service by stepping a real world frame by frame and reading the transforms it
 * changes. A test starts a tween, adjusts it through the returned handle (easing, delay, loops,
 * callback), runs frames, then compares values part way and at the end. Absolute tweens head for a
 * target, while the By variants add an offset and so combine with each other and with other
 * movement. The rest covers lifetime: stopped tweens, destroyed targets, changes made inside
 * callbacks, and handles that are empty or outlive their world.
 */
#include "engine/anim/TweenSystem.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A binary fraction, so elapsed times add up exactly and a tween ends on a known frame.
constexpr float kDt = 1.0f / 64.0f;

void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Compares by the angle between the two rotations, with a default limit of a hundredth of a
// degree.
void ExpectRotation(const Quat& a, const Quat& b, float degrees = 0.01f) { EXPECT_LT(math::Angle(a, b), degrees); }

class TweenTest : public ::testing::Test {
protected:
    // Steps whole world frames rather than the tween service alone, so time scaling and deferred
    // destruction take part as well.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame(world, kDt);
    }
    // Runs frames for `seconds` of real time.
    void Run(float seconds) { Frames(static_cast<int>(seconds / kDt + 0.5f)); }

    // The order matters: tweens and box are references obtained from world, so world has to be
    // initialised first.
    World world;
    TweenSystem& tweens = world.Service<TweenSystem>();
    Object& box = world.CreateObject("box");
};

TEST_F(TweenTest, EveryKindEndsExactlyOnItsTarget) {
    Object& parent = world.CreateObject("parent");
    // An offset and turned parent makes world and local values differ, so a tween working in the
    // wrong space misses its target.
    parent.transform().SetPosition({1, 2, 3});
    parent.transform().SetRotation(math::Euler(0, 30, 0));
    box.SetParent(&parent);
    box.transform().SetLocalPosition({0.5f, 0, 0});

    const Vec3 point{1.1f, 2.3f, -7.7f};
    const Quat turn = math::Euler(10, 200, 5);
    struct Case {
        const char* name;
        std::function<TweenHandle()> start;
        std::function<void()> check;
    };
    Transform& t = box.transform();
    // The tweens sit in lambdas so that each starts only on its turn. All share the box, so each
    // case begins where the last one left it.
    const Case cases[] = {
        {"move", [&] { return tweens.Move(box, point, 0.3f); }, [&] { ExpectVec(t.position(), point); }},
        {"local move", [&] { return tweens.MoveLocal(box, point, 0.3f); },
         [&] { EXPECT_EQ(t.localPosition(), point); }},
        {"jump", [&] { return tweens.Jump(box, point, 2.0f, 3, 0.3f); }, [&] { ExpectVec(t.position(), point); }},
        {"rotate", [&] { return tweens.Rotate(box, turn, 0.3f); }, [&] { ExpectRotation(t.rotation(), turn); }},
        {"local rotate", [&] { return tweens.RotateLocal(box, turn, 0.3f); },
         [&] { ExpectRotation(t.localRotation(), turn); }},
        {"scale", [&] { return tweens.Scale(box, {0.8f, 1.3f, 2.9f}, 0.3f); },
         [&] { EXPECT_EQ(t.localScale(), Vec3(0.8f, 1.3f, 2.9f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TweenHandle h = c.start();
        // After 16 frames 0.25 s have passed and the 0.3 s tween is still running. Six more make
        // 0.34375 s, past its end.
        Run(0.25f);
        EXPECT_TRUE(h.running());
        Run(0.1f);
        EXPECT_FALSE(h.running());
        c.check();
    }
}

TEST_F(TweenTest, FloatTweenEndsExactlyAndAnUnsetEasingIsEaseOutQuadratic) {
    std::vector<float> seen;
    // No easing is set here. At half time ease-out quadratic gives 1 - 0.5 * 0.5 = 0.75, so 10 +
    // 10 * 0.75 = 17.5.
    tweens.Float(10.0f, 20.0f, 1.0f, [&](float v) { seen.push_back(v); });
    Run(0.5f);
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.back(), 17.5f, 1e-4f) << "ease-out quadratic is 3/4 of the way at half time";
    Run(0.5f);
    EXPECT_EQ(seen.back(), 20.0f);
}

TEST_F(TweenTest, EasingShapesTheProgress) {
    struct Case { Ease ease; float atHalf; };
    const Case cases[] = {{Ease::Linear, 0.5f}, {Ease::InQuad, 0.25f}, {Ease::OutCubic, 0.875f}, {Ease::InOutSine, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.ease)));
        box.transform().SetPosition({0, 0, 0});
        TweenHandle h = tweens.Move(box, {0, 0, 8}, 1.0f).SetEase(c.ease);
        Run(0.5f);
        EXPECT_NEAR(box.transform().position().z, 8.0f * c.atHalf, 1e-4f);
        // The tween is only half done. Left running, it would fight the next case over the same
        // box.
        h.Stop();
    }
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreTakenWhenItEnds) {
    TweenHandle h = tweens.Move(box, {0, 0, 10}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Run(0.125f);
    EXPECT_TRUE(h.running()) << "a waiting tween counts as running";
    EXPECT_EQ(box.transform().position(), Vec3(0.0f));
    box.transform().SetPosition({0, 0, 4});  // moved by something else during the delay
    // The first part uses up the remaining delay, the second is half of the 0.5 s move: from 4
    // towards 10 that is 7. A start value taken at creation would give 5.
    Run(0.125f + 0.25f);
    EXPECT_NEAR(box.transform().position().z, 7.0f, 1e-4f) << "halfway from where it was when the delay ended";
    Run(0.25f);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(box.transform().position(), Vec3(0, 0, 10));
}

TEST(TweenTiming, EndsOnTheFrameItsDelayAndDurationHavePassedAtCommonFrameRates) {
    // Frame deltas that are not binary fractions add up with rounding; a tween of 0.5 s after
    // 0.1 s of delay must still end on the frame at which 0.6 s have passed, not one later.
    for (int fps : {30, 50, 60, 90, 120, 144}) {
        World world;
        TweenSystem& tweens = world.Service<TweenSystem>();
        Object& box = world.CreateObject("box");
        // Frames count from 1, so a doneAt of 0 means not finished yet.
        int doneAt = 0, frame = 0;
        tweens.Move(box, {0, 0, 1}, 0.5f).SetDelay(0.1f).OnComplete([&] { doneAt = frame; });
        const float dt = 1.0f / static_cast<float>(fps);
        // The limit of two seconds' worth of frames ends the loop even if the callback never runs.
        while (frame < 2 * fps && doneAt == 0) {
            ++frame;
            RunFrame(world, dt);
        }
        // Integer form of 0.6 * fps rounded up: 30 gives 189 / 10 = 18, and 144 gives 873 / 10 =
        // 87, since 86.4 frames are not enough.
        EXPECT_EQ(doneAt, (fps * 6 + 9) / 10) << fps << " frames per second";  // the first frame at >= 0.6 s
        EXPECT_EQ(box.transform().position(), Vec3(0, 0, 1));
    }
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStart) {
    int done = 0;
    // The duration is for one pass, so three passes take 1.5 s. The callback belongs to the whole
    // run and not to each pass.
    TweenHandle h = tweens.Move(box, {0, 0, 8}, 0.5f)
                        .SetEase(Ease::Linear)
                        .SetLoops(3, LoopMode::Restart)
                        .OnComplete([&] { ++done; });
    Run(0.75f);
    EXPECT_NEAR(box.transform().position().z, 4.0f, 1e-4f) << "halfway through the second pass";
    Run(0.5f);
    EXPECT_NEAR(box.transform().position().z, 4.0f, 1e-4f) << "halfway through the third pass";
    EXPECT_TRUE(h.running());
    EXPECT_EQ(done, 0);
    Run(0.25f);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(box.transform().position().z, 8.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, YoyoLoopsGoThereAndBack) {
    box.transform().SetLocalScale({1, 1, 1});
    int done = 0;
    // Two passes of 0.1 s. At 0.0625 s the scale is 1 + 0.2 * 0.625 = 1.125. At 0.15625 s it is
    // 0.05625 s into the way back: 1.2 - 0.2 * 0.5625 = 1.0875.
    tweens.Scale(box, Vec3(1.2f), 0.1f).SetEase(Ease::Linear).SetLoops(2, LoopMode::Yoyo).OnComplete([&] { ++done; });
    Run(0.0625f);
    EXPECT_NEAR(box.transform().localScale().x, 1.125f, 1e-4f) << "going up";
    Run(0.09375f);
    EXPECT_NEAR(box.transform().localScale().x, 1.0875f, 1e-4f) << "coming back";
    Run(0.0625f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(box.transform().localScale(), Vec3(1.0f)) << "an even number of yoyo passes ends where it began";

    box.transform().SetPosition({0, 0, 0});
    tweens.Move(box, {0, 0, 1}, 0.25f).SetLoops(3, LoopMode::Yoyo);
    Run(1.0f);
    EXPECT_EQ(box.transform().position(), Vec3(0, 0, 1)) << "an odd number ends on the target";
}

TEST_F(TweenTest, InfiniteLoopsRunUntilStoppedAndNeverComplete) {
    int done = 0;
    // A loop count of -1 means no end. The 10 s below cover 40 passes.
    TweenHandle h = tweens.Move(box, {0, 0, 1}, 0.25f).SetLoops(-1, LoopMode::Yoyo).OnComplete([&] { ++done; });
    Run(10.0f);
    EXPECT_TRUE(h.running());
    h.Stop();
    EXPECT_FALSE(h.running()) << "a stopped tween reads as not running at once";
    Vec3 where = box.transform().position();
    Run(1.0f);
    EXPECT_EQ(box.transform().position(), where) << "a stopped tween no longer moves its target";
    EXPECT_EQ(done, 0);
    // Checks the service's own count too, so the tween is really gone and not just reported as
    // stopped by its handle.
    EXPECT_EQ(tweens.RunningCount(), 0u);
}

TEST_F(TweenTest, ScaledTweensFreezeAtTimeScaleZeroAndRealTimeOnesDoNot) {
    Object& other = world.CreateObject("other");
    tweens.Move(box, {0, 0, 1}, 0.5f).SetEase(Ease::Linear);
    tweens.Move(other, {0, 0, 1}, 0.5f).SetEase(Ease::Linear).SetRealTime();
    // Set after both tweens have started: the scale is applied as frames run, not fixed at
    // creation.
    world.time().timeScale = 0.0f;
    Run(0.25f);
    EXPECT_EQ(box.transform().position().z, 0.0f);
    EXPECT_NEAR(other.transform().position().z, 0.5f, 1e-4f);
    world.time().timeScale = 0.5f;
    // Half a second at half speed is 0.25 s of scaled time, half of the box's move. The real-time
    // tween has now had 0.75 s in all and is finished.
    Run(0.5f);
    EXPECT_NEAR(box.transform().position().z, 0.5f, 1e-4f) << "half a second of real time at half speed";
    EXPECT_EQ(other.transform().position().z, 1.0f);
}

TEST_F(TweenTest, CallbackRunsOnceAfterTheFinalValueIsSet) {
    std::vector<float> atCallback;
    // Records the position from inside the callback, which shows both the order (value first, then
    // callback) and, by the list's size, that it ran once.
    tweens.Move(box, {0, 0, 3}, 0.25f).OnComplete([&] { atCallback.push_back(box.transform().position().z); });
    Run(2.0f);
    ASSERT_EQ(atCallback.size(), 1u);
    EXPECT_EQ(atCallback[0], 3.0f);
}

TEST_F(TweenTest, ZeroDurationCompletesInTheFirstFrame) {
    int done = 0;
    tweens.Move(box, {4, 0, 0}, 0.0f).OnComplete([&] { ++done; });
    // Even with no duration the tween is applied by a frame.
    Frames(1);
    EXPECT_EQ(box.transform().position(), Vec3(4, 0, 0));
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DestroyedTargetDropsTheTweenWithoutItsCallback) {
    Object& owner = world.CreateObject("owner");
    int done = 0, sets = 0;
    TweenHandle move = tweens.Move(box, {0, 0, 1}, 0.5f).OnComplete([&] { ++done; });
    // A float tween has no object of its own to move. Passing owner ties it to that object's life,
    // so its setter is not called after the owner is gone.
    TweenHandle value = tweens.Float(0, 1, 0.5f, [&](float) { ++sets; }, owner).OnComplete([&] { ++done; });
    Run(0.125f);
    world.Destroy(box);
    world.Destroy(owner);
    Frames(1);  // the destruction happens at the end of this frame
    // Taken after the frame that destroys the owner, because the setter may still run during that
    // frame.
    int setsBefore = sets;
    Run(1.0f);
    EXPECT_FALSE(move.running());
    EXPECT_FALSE(value.running());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(sets, setsBefore);
}

TEST_F(TweenTest, HandleReadsAsNotRunningAsSoonAsTheTargetIsGone) {
    TweenHandle h = tweens.Scale(box, Vec3(2.0f), 1.0f);
    // No frame runs between the destruction and the check, so the handle has to notice the missing
    // target without waiting for the tween service's next update.
    world.DestroyNow(box);
    EXPECT_FALSE(h.running());
}

TEST_F(TweenTest, BlendableMovesAddUp) {
    box.transform().SetPosition({1, 1, 1});
    tweens.MoveBy(box, {2, 0, 0}, 0.5f).SetEase(Ease::Linear);
    tweens.MoveBy(box, {0, 0, -4}, 1.0f).SetEase(Ease::Linear);
    // Halfway through the first move and a quarter through the second: +1 on x and -1 on z from
    // (1, 1, 1). By 1 s the shorter one has long ended and its full +2 must remain.
    Run(0.25f);
    ExpectVec(box.transform().position(), {2, 1, 0});
    Run(0.75f);
    ExpectVec(box.transform().position(), {3, 1, -3});
}

TEST_F(TweenTest, BlendableMoveAddsToMovementMadeByOtherCode) {
    tweens.MoveBy(box, {0, 2, 0}, 0.5f);
    for (int i = 0; i < 32; ++i) {
        // Moves the box between tween steps, 32 * 1/32 = 1 in all. A tween that wrote absolute
        // positions would overwrite this.
        box.transform().Translate({0, 0, 1.0f / 32.0f});
        Frames(1);
    }
    ExpectVec(box.transform().position(), {0, 2, 1});
}

TEST_F(TweenTest, LocalBlendableMoveFollowsTheParentFrame) {
    Object& parent = world.CreateObject("parent");
    parent.transform().SetRotation(math::Euler(0, 90, 0));
    box.SetParent(&parent, false);
    // Two offsets with different easings run on one box at the same time, a small rise and a
    // forward slide, and both must arrive in full.
    tweens.MoveLocalBy(box, {0, 0.1f, 0}, 0.5f).SetEase(Ease::InOutSine);
    tweens.MoveLocalBy(box, {0, 0, 1}, 0.5f);
    Run(0.5f);
    ExpectVec(box.transform().localPosition(), {0, 0.1f, 1});
    ExpectVec(box.transform().position(), {1, 0.1f, 0});  // local z is world x under a 90 degree turn
}

TEST_F(TweenTest, BlendableRotationsTurnTheWholeAngle) {
    tweens.RotateBy(box, math::kUp, -180.0f, 0.8f);
    Run(1.0f);
    ExpectRotation(box.transform().rotation(), math::Euler(0, -180, 0));
    ExpectVec(box.transform().forward(), {0, 0, -1});

    box.transform().SetRotation(Quat(1, 0, 0, 0));
    // Two world turns of 90 degrees overlap and end together at 0.5 s, making 180. World turns
    // multiply on the left and the local one on the right, so the result does not depend on how
    // their steps interleave.
    tweens.RotateBy(box, math::kUp, 90.0f, 0.5f);
    tweens.RotateBy(box, math::kUp, 90.0f, 0.25f).SetDelay(0.25f);
    tweens.RotateLocalBy(box, math::kRight, 30.0f, 0.5f);
    Run(0.5f);
    ExpectRotation(box.transform().rotation(), math::Euler(30, 180, 0));
}

TEST_F(TweenTest, JumpArcsOverTheStraightLine) {
    // The height is measured above the straight line: halfway, the line is at z = 2 and the single
    // arc is at its top of 2.
    tweens.Jump(box, {0, 0, 4}, 2.0f, 1, 1.0f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectVec(box.transform().position(), {0, 2, 2}, 1e-4f);
    Run(0.5f);
    box.transform().SetPosition({0, 0, 0});
    // Two arcs share the 1 s, so the first peaks at 0.25 s: 0.25 from the rising line plus the
    // full height of 1 gives 1.25.
    tweens.Jump(box, {0, 1, 0}, 1.0f, 2, 1.0f).SetEase(Ease::Linear);
    Run(0.25f);
    ExpectVec(box.transform().position(), {0, 1.25f, 0}, 1e-4f);  // top of the first of two arcs
    Run(0.25f);
    ExpectVec(box.transform().position(), {0, 0.5f, 0}, 1e-4f);  // between the arcs, on the line
}

TEST_F(TweenTest, CallbacksMayStartTweensAndDestroyObjects) {
    Object& victim = world.CreateObject("victim");
    int victimDone = 0;
    TweenHandle chained;
    tweens.Move(victim, {5, 0, 0}, 1.0f).OnComplete([&] { ++victimDone; });
    // The callback runs while the service is stepping its tweens, and it both removes another
    // tween's target and adds a new tween. The service's list must survive such changes in the
    // middle of an update.
    tweens.Move(box, {0, 0, 1}, 0.25f).OnComplete([&] {
        world.DestroyNow(victim);
        chained = tweens.Move(box, {0, 0, 2}, 0.25f).SetEase(Ease::Linear);
    });
    Run(0.25f);
    EXPECT_TRUE(chained.running());
    EXPECT_EQ(box.transform().position().z, 1.0f) << "a tween started in a callback first moves next frame";
    Run(0.125f);
    // Eight of the chained tween's 16 frames have run, so it is halfway from 1 to 2.
    EXPECT_NEAR(box.transform().position().z, 1.5f, 1e-4f);
    Run(1.0f);
    EXPECT_EQ(box.transform().position().z, 2.0f);
    EXPECT_EQ(victimDone, 0);
}

TEST_F(TweenTest, StopAllOfStopsOnlyThatTargetsTweens) {
    Object& other = world.CreateObject("other");
    // Two kinds of tween on the box show that stopping goes by target and not by kind, and the
    // third shows that other targets keep theirs.
    TweenHandle a = tweens.Move(box, {1, 0, 0}, 1.0f);
    TweenHandle b = tweens.Rotate(box, math::Euler(0, 90, 0), 1.0f);
    TweenHandle c = tweens.Move(other, {1, 0, 0}, 1.0f);
    tweens.StopAllOf(box);
    EXPECT_FALSE(a.running());
    EXPECT_FALSE(b.running());
    EXPECT_TRUE(c.running());
}

TEST(TweenHandleTest, OutlivesItsWorldSafely) {
    // Declared outside the block so that it is still alive when the world and its tween service
    // are destroyed.
    TweenHandle h;
    {
        World world;
        Object& o = world.CreateObject("o");
        h = world.Service<TweenSystem>().Move(o, {1, 0, 0}, 1.0f);
        EXPECT_TRUE(h.running());
    }
    EXPECT_FALSE(h.running());
    // With the service gone, the setters and Stop must do nothing, and must not reach into the
    // destroyed world.
    h.SetEase(Ease::Linear).SetDelay(1.0f);
    h.Stop();
}

TEST(TweenHandleTest, AnEmptyHandleIsInert) {
    TweenHandle h;
    EXPECT_FALSE(h);
    // The setters return a handle even when empty, so a chain can be written without checking
    // first.
    h.SetLoops(3).OnComplete([] {}).Stop();
}

}  // namespace
