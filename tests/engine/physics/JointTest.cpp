// Joints hold a body to the one above it within their limits, measured from the rest pose,
// and come and go with their bodies; a collision group keeps its bodies from colliding.
#include "PhysicsTestSupport.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/physics/CollisionGroup.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace physicstest;

namespace {

class JointTest : public PhysicsTest {
protected:
    // A kinematic block at (0, 3, 0) and, hanging from it, a dynamic limb one unit long
    // whose pivot is the limb's origin, (0, 2, 0): the limb's capsule reaches down from it.
    void SetUp() override {
        top = &Make("top", Vec3(0, 3, 0));
        Box(*top, Vec3(0.5f));
        Body(*top, true);
        limb = &Make("limb", Vec3(0, -1, 0), top);
        auto& capsule = limb->AddComponent<CapsuleCollider>();
        capsule.center = Vec3(0, -0.5f, 0);
        capsule.radius = 0.1f;
        capsule.height = 1.0f;
        limbBody = &Body(*limb, false, false);
    }
    Joint& AddJoint(JointKind kind) {
        Joint& j = limb->AddComponent<Joint>();
        j.kind = kind;
        j.axis = kind == JointKind::hinge ? Vec3(1, 0, 0) : Vec3(0, -1, 0);
        return j;
    }
    // The angle the limb's long axis has left the vertical (its rest direction) by, and how
    // far its origin has left the pivot.
    // Sets the limb turning at `w` (radians per second, world axes) about its pivot, from rest.
    void Swing(const Vec3& w) {
        limbBody->SetAngularVelocity(w);
        limbBody->SetVelocity(glm::cross(w, Vec3(0, -0.5f, 0)));
    }
    float SwingAngle() const { return math::Angle(limb->transform().rotation() * Vec3(0, -1, 0), Vec3(0, -1, 0)); }
    float PivotDrift() const { return glm::length(limb->transform().position() - Vec3(0, 2, 0)); }

    Object* top = nullptr;
    Object* limb = nullptr;
    RigidBody* limbBody = nullptr;
};

}  // namespace

TEST_F(JointTest, TheLimbSwingsAboutThePivotWithinItsLimit) {
    const struct {
        const char* name;
        JointKind kind;
        float limit;  // swing for a cone-twist; the hinge's maxAngle (minAngle = -maxAngle)
        Vec3 turn;    // radians per second about the pivot
    } cases[] = {
        {"a narrow cone", JointKind::coneTwist, 20.0f, Vec3(4, 0, 0)},
        {"a wide cone", JointKind::coneTwist, 60.0f, Vec3(3, 0, -3)},
        {"a hinge", JointKind::hinge, 45.0f, Vec3(-4, 0, 0)},
    };
    world.DestroyNow(*top);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Joint& j = AddJoint(c.kind);
        j.swingLimit = c.limit;
        j.minAngle = -c.limit;
        j.maxAngle = c.limit;
        Frames(1);
        EXPECT_TRUE(j.acting());
        Swing(c.turn);
        float widest = 0.0f, drift = 0.0f;
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            widest = std::max(widest, SwingAngle());
            drift = std::max(drift, PivotDrift());
        }
        EXPECT_GT(widest, c.limit * 0.8f) << "it swings as far as the limit";
        EXPECT_LT(widest, c.limit + 6.0f) << "and no further";
        EXPECT_LT(drift, 0.02f) << "about its pivot";
        world.DestroyNow(*top);
    }
}

TEST_F(JointTest, AHingeBendsOneWayOnlyAndAboutItsAxisOnly) {
    // An elbow: straight at rest, bending forward (toward +z) by up to 120 degrees. A turn
    // about +x by a negative angle brings the limb's lower end forward.
    Joint& j = AddJoint(JointKind::hinge);
    j.minAngle = -120.0f;
    j.maxAngle = 0.0f;
    Frames(1);
    auto forwardness = [&] { return (limb->transform().rotation() * Vec3(0, -1, 0)).z; };
    auto sideways = [&] { return std::fabs((limb->transform().rotation() * Vec3(0, -1, 0)).x); };
    Swing(Vec3(-6, 0, 0));  // forward
    float most = 0.0f, side = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        most = std::max(most, forwardness());
        side = std::max(side, sideways());
    }
    EXPECT_GT(most, 0.8f) << "bends forward";
    Swing(Vec3(12, 2, 3));  // back, and twisted and sideways
    float least = 1.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        least = std::min(least, forwardness());
        side = std::max(side, sideways());
    }
    EXPECT_GT(least, -0.1f) << "but not backward past straight";
    EXPECT_LT(side, 0.05f) << "and never out of its plane";
}

TEST_F(JointTest, LimitsCountFromTheRestPoseWhateverPoseTheBodyTurnsDynamicIn) {
    // Created at rest (straight), bent 90 degrees by code while kinematic, then let go: the
    // hinge allows at most 30 degrees, so it pulls the limb back toward straight.
    limbBody->isKinematic = true;
    Joint& j = AddJoint(JointKind::hinge);
    j.minAngle = -30.0f;
    j.maxAngle = 30.0f;
    Frames(1);
    EXPECT_FALSE(j.acting()) << "both bodies kinematic: nothing to hold";
    limb->transform().SetLocalRotation(math::AngleAxis(-90.0f, Vec3(1, 0, 0)));
    Frames(1);
    limbBody->isKinematic = false;
    Frames(60);
    EXPECT_TRUE(j.acting());
    EXPECT_LT(SwingAngle(), 36.0f);
    EXPECT_LT(PivotDrift(), 0.02f);
}

TEST_F(JointTest, AJointComesAndGoesWithItsBodies) {
    Joint& j = AddJoint(JointKind::coneTwist);
    Frames(1);
    ASSERT_TRUE(j.acting());
    EXPECT_EQ(physics().jointCount(), 1u);
    limbBody->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(j.acting()) << "its own body left physics";
    limbBody->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(j.acting());
    top->GetComponent<RigidBody>()->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(j.acting()) << "the connected body left physics: the limb falls free";
    top->GetComponent<RigidBody>()->SetEnabled(true);
    limbBody->useGravity = true;
    Frames(1);
    EXPECT_TRUE(j.acting());
    j.SetEnabled(false);
    Frames(30);
    EXPECT_FALSE(j.acting());
    EXPECT_GT(PivotDrift(), 0.5f) << "a disabled joint holds nothing";
    j.SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(j.acting());
    world.DestroyNow(*top);  // both bodies and the joint at once
    Frames(2);
    EXPECT_EQ(physics().jointCount(), 0u);
    EXPECT_EQ(physics().bodyCount(), 0u);
}

TEST_F(JointTest, TheBodiesOfOneGroupPassThroughEachOtherAndMeetEverythingElse) {
    world.DestroyNow(*top);
    // Two overlapping dynamic boxes, without gravity, pushed apart by their contact unless
    // they share a group; a third body outside the group still meets them.
    const struct {
        const char* name;
        bool grouped;
    } cases[] = {{"without a group", false}, {"in one group", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Object& root = Make("ragdoll", Vec3(0));
        if (c.grouped) root.AddComponent<CollisionGroup>();
        Object& a = Make("a", Vec3(0), &root);
        Box(a, Vec3(1));
        Body(a, false, false);
        Object& b = Make("b", Vec3(0.5f, 0, 0), &a);
        Box(b, Vec3(1));
        Body(b, false, false);
        Object& outside = Make("outside", Vec3(0, -1.2f, 0));
        Box(outside, Vec3(1));
        RigidBody& hit = Body(outside, false, false);
        hit.SetVelocity(Vec3(0, 2, 0));
        Frames(30);
        const float apart = glm::length(b.transform().position() - a.transform().position());
        if (c.grouped) EXPECT_NEAR(apart, 0.5f, 1e-3f) << "the group's bodies do not push each other";
        else EXPECT_GT(apart, 0.9f) << "overlapping bodies push each other apart";
        EXPECT_LT(hit.velocity().y, 1.5f) << "a body outside the group still meets them";
        world.DestroyNow(root);
        world.DestroyNow(outside);
        Frames(1);
    }
}

TEST(JointContent, BadLimitsAreRefusedAtTheirField) {
    const struct {
        const char* fields;
        const char* problem;
    } cases[] = {
        {R"("axis": [0, 0, 0])", "arm/elbow: Joint.axis: must be a direction"},
        {R"("swingLimit": 200)", "Joint.swingLimit: must be from 0.0 to 180.0 degrees, got 200.0"},
        {R"("twistLimit": -5)", "Joint.twistLimit: must be from 0.0 to 180.0 degrees, got -5.0"},
        {R"("kind": "hinge", "minAngle": 40, "maxAngle": 10)", "Joint.maxAngle: must not be below minAngle (40.0), got 10.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        testsupport::TempDir dir;
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates" / "arm.json")
            << R"({"name": "arm", "components": [{"type": "RigidBody"}], "children": [{"name": "elbow",
                 "components": [{"type": "RigidBody"}, {"type": "Joint", )"
            << c.fields << "}]}]}";
        engine::TypeRegistry registry;
        engine::RegisterPhysicsTypes(registry);
        engine::ContentLibrary library(dir.path(), registry);
        EXPECT_FALSE(library.ValidateAll());
        bool found = false;
        for (const std::string& e : library.errors()) found = found || e.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (library.errors().empty() ? "no problem reported" : library.errors().front());
    }
}

TEST_F(JointTest, BodiesSunkBelowTheFloorStopThereAWholeIslandAtATime) {
    world.DestroyNow(*top);
    physics().SetFloor(-5.0f);
    // A jointed pair falling feet first: the lower body sinks first but keeps falling with
    // its partner until both are under the floor; a lone box beside them stops on its own.
    Object& upper = Make("upper", Vec3(0, 0, 0));
    Box(upper, Vec3(0.4f));
    RigidBody& upperBody = Body(upper, false);
    Object& lower = Make("lower", Vec3(0, -1, 0), &upper);
    Box(lower, Vec3(0.4f));
    RigidBody& lowerBody = Body(lower, false);
    lower.AddComponent<Joint>().axis = Vec3(0, -1, 0);
    Object& lone = Make("lone", Vec3(3, -1, 0));
    Box(lone, Vec3(0.4f));
    RigidBody& loneBody = Body(lone, false);
    bool lowerStoppedAlone = false;
    for (int i = 0; i < 120 && !upperBody.sleeping(); ++i) {
        Frames(1);
        const bool lowerSunk = lower.transform().position().y < -5.2f;
        const bool upperSunk = upper.transform().position().y < -5.2f;
        lowerStoppedAlone = lowerStoppedAlone || (lowerSunk && !upperSunk && lowerBody.sleeping());
    }
    EXPECT_FALSE(lowerStoppedAlone) << "a body jointed to one still above falls on";
    ASSERT_TRUE(upperBody.sleeping()) << "the pair stops once both have sunk";
    EXPECT_TRUE(lowerBody.sleeping());
    EXPECT_TRUE(loneBody.sleeping());
    EXPECT_EQ(loneBody.velocity(), Vec3(0.0f));
    const Vec3 at = lone.transform().position();
    EXPECT_LT(at.y, -5.2f);
    Frames(30);
    EXPECT_EQ(lone.transform().position(), at) << "and stays where it stopped";

    lone.transform().SetPosition(Vec3(3, 0, 0));  // moved by code: awake and falling again
    Frames(5);
    EXPECT_FALSE(loneBody.sleeping());
    EXPECT_LT(lone.transform().position().y, 0.0f);
    EXPECT_LT(loneBody.velocity().y, -0.5f);
}

TEST_F(PhysicsTest, ABodyAtRestSleepsAndWakesWhenMoved) {
    Object& ground = Make("ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(10, 1, 10));
    Object& box = Make("box", Vec3(0, 0.5f, 0));
    Box(box, Vec3(1));
    RigidBody& rb = Body(box, false);
    Frames(60);
    EXPECT_FALSE(rb.sleeping()) << "settling";
    Frames(150);
    EXPECT_TRUE(rb.sleeping()) << "two seconds at rest";
    const uint64_t version = box.transform().worldVersion();
    Frames(10);
    EXPECT_EQ(box.transform().worldVersion(), version) << "a sleeping body's transform is left alone";
    rb.AddImpulse(Vec3(0, 3, 0));
    Frames(2);
    EXPECT_FALSE(rb.sleeping());
    EXPECT_GT(box.transform().position().y, 0.5f);
}
