#include "PhysicsTestSupport.h"

using namespace physicstest;

namespace {

// Where a body dropped from rest is after k steps of semi-implicit Euler (velocity first,
// then position with the new velocity).
double EulerDrop(double g, double dt, int k) { return -g * dt * dt * k * (k + 1) / 2.0; }

}  // namespace

TEST_F(PhysicsTest, DroppedBoxFallsAsSemiImplicitEuler) {
    Object& box = Make("box", Vec3(1, 10, 2));
    Box(box, Vec3(1));
    RigidBody& rb = Body(box, false);
    const double g = -physics().gravity().y, dt = physics().fixedStep();
    for (int k = 1; k <= 90; ++k) {
        Frames(1);
        ASSERT_NEAR(box.transform().position().y, 10.0 + EulerDrop(g, dt, k), 1e-4) << "step " << k;
        ASSERT_NEAR(rb.velocity().y, -g * dt * k, 1e-4) << "step " << k;
    }
    EXPECT_NEAR(box.transform().position().x, 1.0f, 1e-6f);
    EXPECT_NEAR(box.transform().position().z, 2.0f, 1e-6f);
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case { float mass; Vec3 impulse; };
    const Case cases[] = {{1.0f, {3, 0, 0}}, {2.5f, {0, 5, -1}}, {0.2f, {0.1f, 0.2f, 0.3f}}, {40.0f, {-8, 4, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        Object& o = Make("free", Vec3(0));
        Box(o, Vec3(1));
        RigidBody& rb = Body(o, false, false);
        rb.mass = c.mass;
        Frames(1);
        rb.AddImpulse(c.impulse);
        Vec3 expected = c.impulse / c.mass;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(rb.velocity()[k], expected[k], 1e-6f);
        Frames(1);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(rb.velocity()[k], expected[k], 1e-4f);
            EXPECT_NEAR(o.transform().position()[k], expected[k] * kDt, 1e-4f);
        }
        world.DestroyNow(o);
    }
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreImpulsesUntilTurnedDynamic) {
    Object& o = Make("ragdoll bone", Vec3(0, 1, 0));
    Box(o, Vec3(0.2f));
    RigidBody& rb = Body(o, true);
    Frames(1);
    rb.AddImpulse(Vec3(0, 10, 0));
    Frames(5);
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_EQ(o.transform().position(), Vec3(0, 1, 0));
    // Made dynamic and pushed in the same frame, as a knock-back does.
    rb.isKinematic = false;
    rb.useGravity = false;
    rb.AddImpulse(Vec3(2, 0, 0));
    Frames(1);
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(o.transform().position().x, 2.0f * kDt, 1e-4f);
    // And back: it stops where it is.
    rb.isKinematic = true;
    Frames(1);
    Vec3 at = o.transform().position();
    Frames(5);
    EXPECT_EQ(o.transform().position(), at);
    EXPECT_EQ(rb.velocity(), Vec3(0));
}

TEST_F(PhysicsTest, KinematicFragmentTurnedDynamicFallsAndIsRemovedWhenDestroyed) {
    Object& fragment = Make("fragment", Vec3(0, 2, 0));
    fragment.AddComponent<FixedBounds>().box = LocalBox{Vec3(0), Vec3(0.5f, 0.3f, 0.5f)};
    BoxCollider& box = fragment.AddComponent<BoxCollider>();
    RigidBody& rb = Body(fragment, true);
    EXPECT_EQ(box.size, Vec3(0.5f, 0.3f, 0.5f));
    Frames(30);
    EXPECT_EQ(fragment.transform().position(), Vec3(0, 2, 0));
    ASSERT_EQ(physics().bodyCount(), 1u);

    ObjectHandle handle(fragment);
    rb.isKinematic = false;
    world.Destroy(fragment, 2.0f);
    Frames(1);
    EXPECT_LT(fragment.transform().position().y, 2.0f);
    Frames(60);
    EXPECT_NEAR(fragment.transform().position().y, 2.0 + EulerDrop(9.81, kDt, 61), 1e-3);
    Frames(58);
    ASSERT_TRUE(handle);  // 1.98 s after the call
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(physics().bodyCount(), 0u);
    EXPECT_EQ(physics().colliderCount(), 0u);
}

TEST_F(PhysicsTest, BoxColliderFromCodeFitsItsObjectsBounds) {
    Object& deck = Make("deck", Vec3(0));
    deck.AddComponent<FixedBounds>().box = LocalBox{Vec3(0, -0.25f, 2), Vec3(2, 0.5f, 4)};
    BoxCollider& fitted = deck.AddComponent<BoxCollider>();
    EXPECT_EQ(fitted.center, Vec3(0, -0.25f, 2));
    EXPECT_EQ(fitted.size, Vec3(2, 0.5f, 4));

    // A provider with nothing to measure (a renderer without a mesh) and no provider at all:
    // a unit cube at the origin.
    Object& empty = Make("empty", Vec3(0));
    empty.AddComponent<FixedBounds>();
    BoxCollider& unit = empty.AddComponent<BoxCollider>();
    EXPECT_EQ(unit.center, Vec3(0));
    EXPECT_EQ(unit.size, Vec3(1));
    Object& bare = Make("bare", Vec3(0));
    EXPECT_EQ(bare.AddComponent<BoxCollider>().size, Vec3(1));

    // A size given before the collider is created is kept.
    Object& authored = Make("authored", Vec3(0));
    authored.SetActive(false);
    authored.AddComponent<FixedBounds>().box = LocalBox{Vec3(1), Vec3(5)};
    BoxCollider& kept = authored.AddComponent<BoxCollider>();
    kept.size = Vec3(1, 2, 3);
    authored.SetActive(true);
    EXPECT_EQ(kept.size, Vec3(1, 2, 3));
    EXPECT_EQ(kept.center, Vec3(0));
}

TEST_F(PhysicsTest, DroppedShapesComeToRestOnTheGroundAtTheirOwnHeight) {
    struct Case {
        const char* name;
        std::function<void(Object&)> shape;
        float restHeight;  // centre above the ground's top when resting
    };
    const Case cases[] = {
        {"box", [&](Object& o) { Box(o, Vec3(1, 0.6f, 1)); }, 0.3f},
        {"sphere", [](Object& o) { o.AddComponent<SphereCollider>().radius = 0.4f; }, 0.4f},
        {"upright capsule", [](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.radius = 0.3f;
             c.height = 1.6f;
         }, 0.8f},
        {"capsule lying along x", [](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.radius = 0.3f;
             c.height = 1.6f;
             c.axis = CapsuleAxis::x;
         }, 0.3f},
        {"scaled box", [&](Object& o) {
             Box(o, Vec3(1));
             o.transform().SetLocalScale(Vec3(2, 0.5f, 2));
         }, 0.25f},
        // The box hangs below its origin, which then rests a whole unit up.
        {"box off centre", [&](Object& o) { Box(o, Vec3(1)).center = Vec3(0, -0.5f, 0); }, 1.0f},
    };
    Object& ground = Make("ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& o = Make(c.name, Vec3(0, 2, 0));
        c.shape(o);
        RigidBody& rb = Body(o, false);
        Frames(150);
        EXPECT_NEAR(o.transform().position().y, c.restHeight, 0.03f);
        EXPECT_NEAR(rb.velocity().y, 0.0f, 0.05f);
        world.DestroyNow(o);
    }
}

TEST_F(PhysicsTest, SeveralCollidersMakeOneBodyAndReportOneByOne) {
    Object& plank = Make("plank", Vec3(0, 3, 0));
    BoxCollider& left = Box(plank, Vec3(1));
    left.center = Vec3(-1, 0, 0);
    BoxCollider& right = Box(plank, Vec3(1));
    right.center = Vec3(1, 0, 0);
    RigidBody& rb = Body(plank, true);
    Object& sensor = Make("sensor", Vec3(1.2f, 3, 0));
    BoxCollider& sensorBox = Box(sensor, Vec3(0.5f), true);
    Frames(1);
    EXPECT_TRUE(physics().InContact(right, sensorBox));
    EXPECT_FALSE(physics().InContact(left, sensorBox));
    EXPECT_EQ(left.attachedRigidBody(), &rb);
    // Dropped together on the ground, the two boxes land as one rigid plank.
    Object& ground = Make("ground", Vec3(0, -0.5f, 0));
    Box(ground, Vec3(20, 1, 20));
    rb.isKinematic = false;
    Frames(150);
    EXPECT_NEAR(plank.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(math::Angle(plank.transform().rotation(), Quat(1, 0, 0, 0)), 0.0f, 1.0f);
    EXPECT_FALSE(physics().InContact(right, sensorBox));
}

TEST_F(PhysicsTest, DynamicChildWritesItsWorldPoseUnderAMovedParent) {
    Object& parent = Make("parent", Vec3(5, 0, 0));
    parent.transform().SetLocalRotation(math::AngleAxis(90.0f, math::kUp));
    parent.transform().SetLocalScale(Vec3(2));
    Object& child = Make("child", Vec3(1, 0, 0), &parent);
    Box(child, Vec3(0.5f));
    Body(child, false);
    Vec3 start = child.transform().position();
    Frames(20);
    Vec3 now = child.transform().position();
    EXPECT_NEAR(now.x, start.x, 1e-4f);
    EXPECT_NEAR(now.z, start.z, 1e-4f);
    EXPECT_NEAR(now.y, EulerDrop(9.81, kDt, 20), 1e-4f);
    EXPECT_EQ(child.parent(), &parent);
}

TEST_F(PhysicsTest, MovingADynamicBodyTeleportsItAndKeepsItsVelocity) {
    Object& o = Make("o", Vec3(0));
    Box(o, Vec3(1));
    RigidBody& rb = Body(o, false, false);
    rb.SetVelocity(Vec3(1, 0, 0));
    Frames(10);
    EXPECT_NEAR(o.transform().position().x, 10 * kDt, 1e-4f);
    o.transform().SetLocalPosition(Vec3(0, 5, 0));
    Frames(1);
    EXPECT_NEAR(o.transform().position().x, kDt, 1e-4f);
    EXPECT_NEAR(o.transform().position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, CollidersRidingAFallingBodyReportOnTheStepTheyArrive) {
    Object& water = Make("water", Vec3(0, -7, 0));
    Box(water, Vec3(20, 10, 20), true);  // top at y = -2
    Object& body = Make("body", Vec3(0));
    Box(body, Vec3(1));
    Body(body, false);
    ContactLog& bodyLog = Log(body);
    Object& sensor = Make("sensor", Vec3(0, 1, 0), &body);
    Box(sensor, Vec3(0.2f), true);
    ContactLog& sensorLog = Log(sensor);
    // The body's box reaches y = -2 when its centre is at -1.5; the sensor, 0.9 above that
    // box's bottom, when the centre is at -2.9. Both steps follow from the Euler drop.
    auto stepReaching = [](double y) {
        int k = 1;
        while (EulerDrop(9.81, kDt, k) > y) ++k;
        return k;
    };
    int bodyStep = stepReaching(-1.5), sensorStep = stepReaching(-2.9);
    int bodyBegan = 0, sensorBegan = 0;
    for (int k = 1; k <= 60; ++k) {
        Frames(1);
        if (!bodyBegan && !bodyLog.events.empty()) bodyBegan = k;
        if (!sensorBegan && !sensorLog.events.empty()) sensorBegan = k;
    }
    EXPECT_EQ(bodyBegan, bodyStep);
    EXPECT_EQ(sensorBegan, sensorStep);
    EXPECT_EQ(sensorLog.events, (std::vector<std::string>{"+water"}));
    // The body's object hears its own box and the sensor riding on it.
    EXPECT_EQ(bodyLog.events, (std::vector<std::string>{"+water", "+water"}));
}

// Kinematic bodies left unmoved for a long while are settled inside the simulation; whatever
// moves them again (a teleport, a slow push, a switch to dynamic) must act on that very step.
TEST_F(PhysicsTest, KinematicBodiesLongAtRestActAtOnceWhenMovedOrReleased) {
    Object& platform = Make("platform", Vec3(0, 0, 0));
    Box(platform, Vec3(4, 0.5f, 4));
    RigidBody& body = Body(platform, true);
    Object& rider = Make("rider", Vec3(3, 0, 0), &platform);
    Box(rider, Vec3(1));
    Object& gate = Make("gate", Vec3(3, 0, 8));
    Box(gate, Vec3(1), true);
    ContactLog& log = Log(gate);
    Frames(120);
    EXPECT_TRUE(log.events.empty());

    // A teleport reports on the step that sees it, for the collider riding the body too.
    platform.transform().SetPosition(Vec3(0, 0, 8));
    Frames(1);
    EXPECT_EQ(log.events, std::vector<std::string>{"+rider"});
    Frames(120);
    platform.transform().SetPosition(Vec3(0, 0, 0));
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"+rider", "-rider"}));

    // A box dropped on the resting platform lands on it, rises with it and, once the platform
    // is released, falls with it.
    Frames(120);
    Object& crate = Make("crate", Vec3(0, 3, 0));
    Box(crate, Vec3(1));
    Body(crate, false);
    Frames(150);
    EXPECT_NEAR(crate.transform().position().y, 0.75f, 0.05f);
    for (int i = 0; i < 30; ++i) {
        platform.transform().SetPosition(Vec3(0, 0.02f * float(i + 1), 0));
        Frames(1);
    }
    EXPECT_NEAR(crate.transform().position().y, 1.35f, 0.05f);
    Frames(120);
    EXPECT_NEAR(crate.transform().position().y, 1.35f, 0.05f);
    body.isKinematic = false;
    Frames(1);
    EXPECT_LT(platform.transform().position().y, 0.6f);
    Frames(30);
    EXPECT_LT(platform.transform().position().y, 0.0f);
    EXPECT_LT(crate.transform().position().y, 0.75f);
}

// Resting kinematic solids keep no broadphase pairs among themselves; a body that turns
// dynamic must stand on its neighbours from its first step, whether it had rested for long
// or had just been moved.
TEST_F(PhysicsTest, FragmentTurnedDynamicRestsOnItsKinematicNeighbours) {
    // A deck of three kinematic fragments side by side, and one on top of the middle one.
    for (int i = 0; i < 3; ++i) {
        Object& f = Make("deck " + std::to_string(i), Vec3(float(i) - 1.0f, 0, 0));
        Box(f, Vec3(1, 0.5f, 1));
        Body(f, true);
    }
    Object& top = Make("top", Vec3(0, 0.5f, 0));
    Box(top, Vec3(0.5f));
    RigidBody& rb = Body(top, true);
    auto lowestOver = [&](int frames) {
        float lowest = top.transform().position().y;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            lowest = std::min(lowest, top.transform().position().y);
        }
        return lowest;
    };
    Frames(120);  // long at rest

    // One step of free fall would take it 2.7 mm down.
    rb.isKinematic = false;
    EXPECT_GT(lowestOver(90), 0.498f) << "fell before it met the fragment below";

    // Kinematic again, moved onto the next fragment and released on the next step.
    rb.isKinematic = true;
    Frames(2);
    top.transform().SetPosition(Vec3(0.75f, 0.5f, 0));
    Frames(1);
    rb.isKinematic = false;
    EXPECT_GT(lowestOver(90), 0.498f) << "fell before it met the fragment below";
    EXPECT_NEAR(top.transform().position().x, 0.75f, 0.02f);
}

TEST_F(PhysicsTest, DragTakesItsFractionOfTheVelocityEverySecond) {
    const struct {
        float drag, angularDrag;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.2f, 0.9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        Object& o = Make("moving", Vec3(0));
        Box(o, Vec3(1));
        RigidBody& rb = Body(o, false, false);
        rb.drag = c.drag;
        rb.angularDrag = c.angularDrag;
        Frames(1);
        rb.SetVelocity(Vec3(4, 0, 0));
        rb.SetAngularVelocity(Vec3(0, 2, 0));
        Frames(60);
        EXPECT_NEAR(rb.velocity().x, 4.0f * (1.0f - c.drag), 0.02f);
        EXPECT_NEAR(rb.angularVelocity().y, 2.0f * (1.0f - c.angularDrag), 0.02f);
        world.DestroyNow(o);
    }
}
