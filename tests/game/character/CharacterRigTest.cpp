/*
 * Checks how the rig turns a BodyPose into joint transforms, on a body built afresh in its own
 * world for each test. A test disturbs or poses the body, calls Apply or CaptureRestPose directly
 * and reads the joints back. No frame is run, so nothing but those calls moves the bones between
 * the two steps. Rest offsets such as the hips at height 1 come from the fixture, and the expected
 * positions depend on them.
 */
#include "CharacterFixture.h"

#include <gtest/gtest.h>

using namespace engine;
using game::BodyPose;
using game::BodySide;

namespace {

class CharacterRigTest : public ::testing::Test {
protected:
    World world;
    test::TestBody body{world, "Body"};
};

TEST_F(CharacterRigTest, HipsHeightIsMeasuredInTheRigsOwnUnits) {
    EXPECT_FLOAT_EQ(body.rig->hipsHeight(), 1.0f);
    // A height measured in world units would read 3 after this scale and the new capture; the rig
    // must still answer 1.
    body.root->transform().SetLocalScale(Vec3(3.0f));
    body.rig->CaptureRestPose();
    EXPECT_FLOAT_EQ(body.rig->hipsHeight(), 1.0f) << "scaling the character does not change its leg length";
}

TEST_F(CharacterRigTest, TheZeroPoseRestoresJointsThatPhysicsCarriedOff) {
    // Position and rotation are both disturbed, on the hips and on a joint further down the tree,
    // since Apply has to write both back even for a pose that asks for nothing.
    body.hips->transform().SetLocalPose({2, 0.1f, 3}, math::Euler(80, 10, 5));
    body.elbowR->transform().SetLocalPose({1, 1, 1}, math::Euler(0, 0, 90));
    body.rig->Apply(BodyPose{});
    EXPECT_EQ(body.hips->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(body.elbowR->transform().localPosition(), Vec3(0, -0.4f, 0));
    // Rotations are compared by angle, which tolerates rounding.
    EXPECT_LT(math::Angle(body.hips->transform().localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
    EXPECT_LT(math::Angle(body.elbowR->transform().localRotation(), Quat(1, 0, 0, 0)), 1e-3f);
}

TEST_F(CharacterRigTest, PosingLeavesScalesToTheMuscles) {
    // The three factors are not all equal, so resetting the scale or making it uniform would show.
    body.shoulderL->transform().SetLocalScale({1.5f, 1.2f, 1.5f});
    BodyPose pose;
    pose.Arm(BodySide::left, 90, 0);
    body.rig->Apply(pose);
    EXPECT_EQ(body.shoulderL->transform().localScale(), Vec3(1.5f, 1.2f, 1.5f));
}

// The side-aware helpers are what every pose is written with; a wrong sign would send a
// limb the wrong way on one side only.
TEST_F(CharacterRigTest, LimbHelpersMoveBothSidesTheNamedWay) {
    struct Case {
        const char* name;
        void (*pose)(BodyPose&);
        // The joint whose position reveals the turn, one step below the last joint turned: the
        // elbow for an arm, the hand for an elbow. A member pointer lets the table be written
        // without a body.
        Object* test::TestBody::*end;
        Vec3 expected;
    };
    // Expected values follow from the rest pose, with z forward. The left shoulder is at (-0.4,
    // 1.7, 0) and the elbow hangs 0.4 below it, so 90 degrees forward puts the elbow at (-0.4,
    // 1.7, 0.4) and 90 outward at (-0.8, 1.7, 0).
    const Case cases[] = {
        {"left arm forward", [](BodyPose& p) { p.Arm(BodySide::left, 90, 0); }, &test::TestBody::elbowL, {-0.4f, 1.7f, 0.4f}},
        {"right arm forward", [](BodyPose& p) { p.Arm(BodySide::right, 90, 0); }, &test::TestBody::elbowR, {0.4f, 1.7f, 0.4f}},
        {"left arm outward", [](BodyPose& p) { p.Arm(BodySide::left, 0, 90); }, &test::TestBody::elbowL, {-0.8f, 1.7f, 0}},
        {"right arm outward", [](BodyPose& p) { p.Arm(BodySide::right, 0, 90); }, &test::TestBody::elbowR, {0.8f, 1.7f, 0}},
        {"left forearm bent forward", [](BodyPose& p) { p.Elbow(BodySide::left, 90); }, &test::TestBody::handL, {-0.4f, 1.3f, 0.4f}},
        {"right forearm raised in a flex",
         [](BodyPose& p) {
             p.Arm(BodySide::right, 0, 90);
             // With the upper arm already level, the elbow is at (0.8, 1.7, 0); the second angle
             // turns the forearm up by its length of 0.4, to y = 2.1.
             p.Elbow(BodySide::right, 0, 90);
         },
         &test::TestBody::handR, {0.8f, 2.1f, 0}},
        {"left forearm raised in a flex",
         [](BodyPose& p) {
             p.Arm(BodySide::left, 0, 90);
             p.Elbow(BodySide::left, 0, 90);
         },
         &test::TestBody::handL, {-0.8f, 2.1f, 0}},
        {"left thigh forward", [](BodyPose& p) { p.Leg(BodySide::left, 90); }, &test::TestBody::kneeL, {-0.15f, 1.0f, 0.5f}},
        {"right thigh outward", [](BodyPose& p) { p.Leg(BodySide::right, 0, 90); }, &test::TestBody::kneeR, {0.65f, 1.0f, 0}},
        {"right knee folds the shin back", [](BodyPose& p) { p.Knee(BodySide::right, 90); }, &test::TestBody::footR, {0.15f, 0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        // A new pose for each case, applied to the same body: joints the case leaves alone go back
        // to rest, so no case sees the one before.
        BodyPose pose;
        c.pose(pose);
        body.rig->Apply(pose);
        Vec3 at = body.Local(body.*c.end);
        EXPECT_NEAR(at.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(at.y, c.expected.y, 1e-4f) << c.name;
        EXPECT_NEAR(at.z, c.expected.z, 1e-4f) << c.name;
    }
}

}  // namespace
