/*
 * Runs whole frames over two bodies and checks what the pose driver makes of the animator's
 * parameters: speed, triggers, bools and layer weights. Parameters are set on one body, Run steps
 * the shared world, and Difference or a joint's position relative to the root shows the result. An
 * exact difference of zero means a move has faded out completely, which works because both bodies
 * go through the same frames. Tests that loop over several moves reuse the body, so each move must
 * end in the stance before the next begins.
 */
#include "CharacterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;
using game::PoseDriver;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Two identical bodies stepped together: `body` receives the parameters under test,
// `control` only what both share, so any difference between them is the effect under test.
class PoseDriverTest : public ::testing::Test {
protected:
    // Declared before the bodies, which are built in it: members are destroyed in reverse order,
    // so the world outlives them.
    World world;
    test::TestBody body{world, "Body"};
    test::TestBody control{world, "Control"};

    // Steps the nearest whole number of frames, so 0.5 s is 30 frames. Rounding matters because
    // the float quotient can fall just under the whole number, and truncation would then lose a
    // frame.
    void Run(float seconds) {
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) RunFrame(world, kDt);
    }
    // Largest joint-angle difference between the two bodies, degrees.
    float Difference() const {
        // Looks at local rotations alone: a body whose hips were merely shifted would still give
        // 0, so tests that care about height read positions instead.
        float worst = 0.0f;
        for (std::size_t i = 0; i < game::BodyPose::kJointCount; ++i) {
            auto j = static_cast<game::BodyPose::Joint>(i);
            worst = std::max(worst, math::Angle(body.rig->Joint(j)->localRotation(), control.rig->Joint(j)->localRotation()));
        }
        return worst;
    }
    // Forward reach of a joint relative to the body's root.
    static float Forward(const test::TestBody& b, Object* o) { return b.Local(o).z; }
};

TEST_F(PoseDriverTest, IdlePosesTheRigEveryFrame) {
    Run(0.5f);
    EXPECT_GT(math::Angle(body.elbowL->transform().localRotation(), Quat(1, 0, 0, 0)), 5.0f)
        << "the idle stance bends the elbows";
    EXPECT_EQ(Difference(), 0.0f) << "two bodies with the same parameters pose the same";
}

// The pace is counted in a separate world for each call, so every measurement starts from a new
// body.
TEST_F(PoseDriverTest, RunPaceFollowsSpeedPercentage) {
    // Counts how often the left thigh crosses its mean swing over `seconds`.
    auto crossings = [&](float speed, float seconds) {
        World w;
        test::TestBody b{w, "Runner"};
        b.animator->SetFloat("Speed Percentage", speed);
        for (int i = 0; i < 60; ++i) RunFrame(w, kDt);  // settle into the run
        std::vector<float> reach;
        for (int i = 0, n = int(seconds / kDt); i < n; ++i) {
            RunFrame(w, kDt);
            // The knee is measured from the hip joint, so any movement of the hips themselves
            // drops out and the thigh's swing is left.
            reach.push_back(Forward(b, b.kneeL) - Forward(b, b.legL));
        }
        // The swing need not be centred on zero, so crossings are counted around its own mean. A
        // product below zero means two neighbouring samples lie on opposite sides of it.
        float mean = 0.0f;
        for (float r : reach) mean += r / float(reach.size());
        int count = 0;
        for (std::size_t i = 1; i < reach.size(); ++i)
            if ((reach[i - 1] - mean) * (reach[i] - mean) < 0.0f) ++count;
        return count;
    };
    // Taken from a default driver, so the expectation follows the setting when it is retuned.
    const float cycles = PoseDriver{}.runCyclesPerSecond;
    // Two crossings per stride cycle.
    EXPECT_NEAR(crossings(1.0f, 5.0f), 2.0f * cycles * 5.0f, 2.0f);
    // Half the speed means half the cycles: 2 * (cycles / 2) * 5 = cycles * 5. The tolerance of 2
    // allows for a stride cut off at either end of the window.
    EXPECT_NEAR(crossings(0.5f, 5.0f), cycles * 5.0f, 2.0f);
    EXPECT_GT(crossings(1.0f, 5.0f), crossings(0.5f, 5.0f) + 5);
}

TEST_F(PoseDriverTest, ARunningStrideSwingsTheFeetFarApart) {
    body.animator->SetFloat("Speed Percentage", 1.0f);
    float widest = 0.0f;
    // The feet pass each other during a stride, so a single frame could catch them side by side;
    // the widest gap over two seconds is kept.
    for (int i = 0; i < 120; ++i) {
        RunFrame(world, kDt);
        widest = std::max(widest, std::fabs(Forward(body, body.footL) - Forward(body, body.footR)));
    }
    EXPECT_GT(widest, 0.6f);
}

TEST_F(PoseDriverTest, OneShotMovesConsumeTheirTriggerAndReturnToTheStance) {
    struct Case {
        const char* trigger;
        float seconds;
    };
    for (Case c : {Case{"jump", PoseDriver::kJumpSeconds}, Case{"getHit", PoseDriver::kGetHitSeconds},
                   Case{"finalPunch", PoseDriver::kFinalPunchSeconds}}) {
        SCOPED_TRACE(c.trigger);
        body.animator->SetTrigger(c.trigger);
        // Sampled a little before the middle, where the move should be well away from the stance.
        Run(c.seconds * 0.45f);
        EXPECT_FALSE(body.animator->IsTriggerSet(c.trigger)) << "consumed when acted on";
        EXPECT_GT(Difference(), 15.0f) << "the move shows";
        // The two runs add up to the move's full length, and the extra 0.1 s, six frames, gives it
        // time to settle before the exact comparison.
        Run(c.seconds * 0.55f + 0.1f);
        EXPECT_EQ(Difference(), 0.0f) << "back in the stance once the move is over";
    }
}

TEST_F(PoseDriverTest, KnockOutLaysHimDownForGood) {
    body.animator->SetTrigger("ko");
    Run(3.0f);
    EXPECT_LT(body.Local(body.hips).y, 0.4f) << "the hips are near the ground";
    Vec3 torso = body.Local(body.head) - body.Local(body.hips);
    // Height below 0.3 of the length means the line from hips to head rises less than about 17.5
    // degrees above the horizontal.
    EXPECT_LT(torso.y, 0.3f * glm::length(torso)) << "the torso lies flat";
    // z points forward, so a negative value puts the head behind the hips.
    EXPECT_LT(torso.z, 0.0f) << "he fell on his back";
    body.animator->SetFloat("Speed Percentage", 1.0f);
    control.animator->SetFloat("Speed Percentage", 1.0f);
    Run(1.0f);
    EXPECT_LT(body.Local(body.hips).y, 0.4f) << "a knocked-out character does not get up to run";
}

TEST_F(PoseDriverTest, VictoryRaisesBothForearms) {
    body.animator->SetTrigger("victory");
    Run(2.0f);
    EXPECT_GT(body.Local(body.handL).y, body.Local(body.shoulderL).y + 0.2f);
    EXPECT_GT(body.Local(body.handR).y, body.Local(body.shoulderR).y + 0.2f);
}

// The table pairs each trigger with the hand that should strike and the one that should stay back,
// so swapped arms fail the second reach check.
TEST_F(PoseDriverTest, PunchesThrowTheirOwnArmOnLayerOne) {
    struct Case {
        const char* trigger;
        Object* test::TestBody::*fist;
        Object* test::TestBody::*guard;
    };
    for (Case c : {Case{"punchR", &test::TestBody::handR, &test::TestBody::handL},
                   Case{"punchL", &test::TestBody::handL, &test::TestBody::handR}}) {
        SCOPED_TRACE(c.trigger);
        body.animator->SetLayerWeight(1, 1.0f);
        body.animator->SetTrigger(c.trigger);
        Run(PoseDriver::kPunchSeconds * 0.55f);
        EXPECT_GT(Forward(body, body.*c.fist), 0.6f) << "the punching fist reaches far forward";
        EXPECT_GT(Forward(body, body.*c.fist), Forward(body, body.*c.guard) + 0.2f);
        // Compared exactly: a punch on layer 1 must not shift the hips at all, not even by a
        // blend.
        EXPECT_EQ(body.Local(body.hips), control.Local(control.hips)) << "the legs and hips are not on this layer";
        // A further full punch length on top of the 0.55 already run, so the punch is certainly
        // over.
        Run(PoseDriver::kPunchSeconds);
        EXPECT_EQ(Difference(), 0.0f);
    }
}

// The layer still acts at weight zero: the trigger is used up at once, so the punch does not wait
// and appear later when the weight is raised.
TEST_F(PoseDriverTest, ALayerWeightOfZeroHidesThePunch) {
    body.animator->SetLayerWeight(1, 0.0f);
    body.animator->SetTrigger("punchR");
    Run(PoseDriver::kPunchSeconds * 0.5f);
    EXPECT_FALSE(body.animator->IsTriggerSet("punchR"));
    EXPECT_EQ(Difference(), 0.0f);
}

TEST_F(PoseDriverTest, LoopingStatesFollowTheirBools) {
    struct Case {
        const char* name;
        // Tells from joint positions alone whether the state is visible. The hips rest at height
        // 1, so the slide must lower them by more than 0.15 and the mud walk by more than 0.05.
        bool (*shows)(const test::TestBody&);
    };
    const Case cases[] = {
        {"slide", [](const test::TestBody& b) { return b.Local(b.hips).y < 0.85f; }},
        {"mudWalk", [](const test::TestBody& b) { return b.Local(b.hips).y < 0.95f; }},
        {"falling",
         [](const test::TestBody& b) { return b.Local(b.handL).y > b.Local(b.head).y && b.Local(b.handR).y > b.Local(b.head).y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checked before the bool is set, so a condition that the idle stance already meets cannot
        // pass for the state.
        EXPECT_FALSE(c.shows(body));
        body.animator->SetBool(c.name, true);
        Run(0.5f);
        EXPECT_TRUE(c.shows(body));
        body.animator->SetBool(c.name, false);
        Run(0.5f);
        EXPECT_EQ(Difference(), 0.0f) << "faded out again";
    }
}

TEST_F(PoseDriverTest, ADisabledAnimatorLeavesTheBonesToPhysics) {
    // Lets the driver pose the body first, so the test covers switching it off in the middle of
    // its work.
    Run(0.2f);
    body.animator->SetEnabled(false);
    body.animator->SetTrigger("jump");
    // What a ragdoll step would do to the bones.
    body.hips->transform().SetLocalPose({1, 0.2f, -2}, math::Euler(70, 0, 30));
    body.kneeL->transform().SetLocalRotation(math::Euler(0, 0, 45));
    Run(0.5f);
    // Exact equality: even a slight blend towards the stance would count as writing to the bones.
    EXPECT_EQ(body.hips->transform().localPosition(), Vec3(1, 0.2f, -2));
    EXPECT_LT(math::Angle(body.kneeL->transform().localRotation(), math::Euler(0, 0, 45)), 1e-3f);
    EXPECT_TRUE(body.animator->IsTriggerSet("jump")) << "nothing is consumed while disabled";

    body.animator->SetEnabled(true);
    // The trigger outlived the disabled time. Left set, it would start a jump in the next frame
    // and could carry the hips away from the height checked below.
    body.animator->ResetTrigger("jump");
    RunFrame(world, kDt);
    EXPECT_LT(glm::length(body.hips->transform().localPosition() - Vec3(0, 1, 0)), 0.05f)
        << "enabled again, the body stands on its rest pose";
}

TEST_F(PoseDriverTest, MovesFollowScaledTime) {
    // Two jump lengths of real time are 2 * 0.25 = half a jump of scaled time. A driver counting
    // unscaled time would have finished and be back at a difference of 0.
    world.time().timeScale = 0.25f;
    body.animator->SetTrigger("jump");
    Run(PoseDriver::kJumpSeconds * 2.0f);
    EXPECT_GT(Difference(), 1.0f) << "at a quarter speed the jump is still under way";
}

}  // namespace
