/*
 * Drives the physics world through whole frames and checks on which frame contacts between
 * colliders begin and end, and who is told. Contact tests build objects with Make, Box and Body,
 * attach ContactLog recorders, let a frame pass, then usually move, edit, disable or destroy
 * something and let more frames pass. A log entry is '+' for a begin or '-' for an end, followed
 * by the other object's name, so comparing whole lists checks order, count and partner together.
 * The last test leaves shapes aside and checks how elapsed time is turned into fixed steps.
 */
#include "PhysicsTestSupport.h"

#include <cmath>

using namespace physicstest;

namespace {

// A trigger volume at the origin and the rule for when a 0.5-unit box centred on (x, 0, z)
// overlaps it.
struct Volume {
    // Also becomes part of the object's name, so the entries expected in the hit box's log are
    // built from it.
    const char* name;
    float z;  // the line the hit box travels along
    // Adds the trigger collider to a bare object that already stands at the origin.
    std::function<void(Object&)> build;
    // Worked out by hand from the geometry, so it is a reference independent of the engine's own
    // overlap code. Touching counts as overlap.
    std::function<bool(float x)> overlaps;
};

}  // namespace

// Moves a kinematic box past each trigger in steps of 0.01 and demands that the begin and the end
// arrive on exactly the frames the geometry predicts, once each and on both sides.
TEST_F(PhysicsTest, KinematicHitBoxReportsWhereTheShapesReallyOverlap) {
    const float r2 = std::sqrt(2.0f);
    // The limits along x add the half widths: the plain box reaches 1 and the hit box 0.25, giving
    // 1.25. Turned by 45 degrees, the volume points a vertical edge along x, which reaches
    // sqrt(2), so the limit grows to about 1.664.
    const Volume volumes[] = {
        {"box", 0.0f, [&](Object& o) { Box(o, Vec3(2), true); },
         [](float x) { return std::fabs(x) <= 1.25f; }},
        {"box turned 45 degrees", 0.0f,
         [&](Object& o) {
             Box(o, Vec3(2), true);
             o.transform().SetLocalRotation(math::AngleAxis(45.0f, math::kUp));
         },
         [&](float x) { return std::fabs(x) <= r2 + 0.25f; }},
        // Passing 0.9 off a unit sphere's centre: bounding boxes meet long before the shapes.
        {"sphere, off centre", 0.9f,
         [&](Object& o) {
             auto& s = o.AddComponent<SphereCollider>();
             s.radius = 1.0f;
             s.isTrigger = true;
         },
         [](float x) {
             // Gap along x from the sphere's centre to the nearest face of the hit box, zero once
             // the box straddles the centre. Along z the gap stays at 0.9 - 0.25 = 0.65, so
             // contact needs dx <= sqrt(1 - 0.4225), about 0.76, which means |x| up to about 1.01.
             float dx = std::max(std::fabs(x) - 0.25f, 0.0f);
             return dx * dx + 0.65f * 0.65f <= 1.0f;
         }},
        // Past the rounded end of a capsule lying along z (core segment z in [-1, 1]).
        {"capsule, past its cap", 1.4f,
         [&](Object& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.radius = 0.5f;
             // The height includes both caps: 3 less two radii of 0.5 leaves a core of length 2.
             c.height = 3.0f;
             c.axis = CapsuleAxis::z;
             c.isTrigger = true;
         },
         [](float x) {
             // The near face of the hit box lies at z = 1.4 - 0.25 = 1.15, which is 0.15 beyond
             // the end of the core. With radius 0.5 that allows dx up to about 0.477, so |x| up to
             // about 0.727.
             float dx = std::max(std::fabs(x) - 0.25f, 0.0f);
             return dx * dx + 0.15f * 0.15f <= 0.25f;
         }},
    };
    for (const Volume& v : volumes) {
        SCOPED_TRACE(v.name);
        World& w = world;
        Object& volume = Make(std::string("volume ") + v.name, Vec3(0));
        v.build(volume);
        ContactLog& volumeLog = Log(volume);
        Object& hit = Make("hit", Vec3(-2.1f, 0, v.z));
        Box(hit, Vec3(0.5f));
        Body(hit, true);
        ContactLog& hitLog = Log(hit);
        // One frame with the shapes still apart, so the sweep starts with both objects known to
        // the physics and no contact open.
        Frames(1);

        // -1 means "did not happen", so a missing report cannot be mistaken for one on frame 0.
        int firstExpected = -1, lastExpected = -1, begunAt = -1, endedAt = -1;
        for (int k = 0; k <= 420; ++k) {
            // The odd offset keeps the samples off the exact limits, where rounding would decide
            // the result. For the plain box k = 75 gives -1.2537 (outside) and k = 76 gives
            // -1.2437 (inside); on the way out k = 325 is the last one inside.
            float x = -2.0037f + 0.01f * float(k);
            if (v.overlaps(x)) {
                if (firstExpected < 0) firstExpected = k;
                lastExpected = k;
            }
            hit.transform().SetLocalPosition(Vec3(x, 0, v.z));
            std::size_t before = hitLog.events.size();
            Frames(1);
            // A longer log means this frame reported something, and the sign of the newest entry
            // tells which kind. Surplus reports would slip through here but fail the comparison of
            // the full list below.
            if (hitLog.events.size() > before) {
                if (hitLog.events.back()[0] == '+') begunAt = k;
                else endedAt = k;
            }
        }
        // Guards the test itself: the sweep has to start outside the volume, and the rule has to
        // hold somewhere along it.
        ASSERT_GT(firstExpected, 0);
        EXPECT_EQ(begunAt, firstExpected);
        // The end belongs to the first frame on which the shapes are apart, not to the last one on
        // which they met.
        EXPECT_EQ(endedAt, lastExpected + 1);
        std::string volumeName = volume.name();
        EXPECT_EQ(hitLog.events, (std::vector<std::string>{"+" + volumeName, "-" + volumeName}));
        EXPECT_EQ(volumeLog.events, (std::vector<std::string>{"+hit", "-hit"}));
        // The next volume is built at the same spot, so both objects have to be gone before the
        // loop goes round.
        w.DestroyNow(volume);
        w.DestroyNow(hit);
    }
}

namespace {

// The ways an object can take part. The static kinds have a collider and no body; ChildOfKinematic
// has its body on the parent and its collider on a child.
enum class Side { StaticTrigger, StaticSolid, KinematicTrigger, KinematicSolid, DynamicSolid, ChildOfKinematic };

struct PairCase {
    const char* name;
    Side a, b;
    bool reports;
};

}  // namespace

// Runs pairs of sides through one approach and one retreat. Reports need at least one trigger and
// at least one body in the pair; it does not matter whether the two are on the same side.
TEST_F(PhysicsTest, ContactsNeedATriggerAndABody) {
    const PairCase cases[] = {
        {"two triggers without bodies", Side::StaticTrigger, Side::StaticTrigger, false},
        {"trigger and solid without bodies", Side::StaticTrigger, Side::StaticSolid, false},
        {"two solids, one kinematic", Side::StaticSolid, Side::KinematicSolid, false},
        {"static trigger, kinematic solid", Side::StaticTrigger, Side::KinematicSolid, true},
        {"static trigger, kinematic trigger", Side::StaticTrigger, Side::KinematicTrigger, true},
        {"static solid, kinematic trigger", Side::StaticSolid, Side::KinematicTrigger, true},
        {"two kinematic triggers", Side::KinematicTrigger, Side::KinematicTrigger, true},
        {"static trigger, dynamic solid", Side::StaticTrigger, Side::DynamicSolid, true},
        {"static trigger, solid riding a kinematic parent", Side::StaticTrigger, Side::ChildOfKinematic, true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are filled in the order of the build calls, so index 0 is side a and index 1
        // is side b.
        std::vector<Object*> made;
        std::vector<ContactLog*> logs;
        auto build = [&](Side s, const char* name, float x) {
            Object& o = Make(name, Vec3(x, 0, 0));
            made.push_back(&o);
            // The object that carries the collider and the log. It differs from o only for
            // ChildOfKinematic.
            Object* holder = &o;
            switch (s) {
                case Side::StaticTrigger: Box(o, Vec3(1), true); break;
                case Side::StaticSolid: Box(o, Vec3(1)); break;
                case Side::KinematicTrigger: Box(o, Vec3(1), true); Body(o, true); break;
                case Side::KinematicSolid: Box(o, Vec3(1)); Body(o, true); break;
                case Side::DynamicSolid: Box(o, Vec3(1)); Body(o, false, false); break;
                case Side::ChildOfKinematic: {
                    Body(o, true);
                    // The child sits at the parent's origin, so moving the parent, which is what
                    // made holds, carries the collider along.
                    holder = &Make(std::string(name) + " part", Vec3(0), &o);
                    Box(*holder, Vec3(1));
                    break;
                }
            }
            logs.push_back(&Log(*holder));
        };
        build(c.a, "a", 0.0f);
        build(c.b, "b", 3.0f);
        Frames(1);
        // The boxes are 1 wide, so they overlap while their centres are less than 1 apart: 3 is
        // clear, 0.5 overlaps, and going back to 3 ends the contact.
        made[1]->transform().SetLocalPosition(Vec3(0.5f, 0, 0));
        Frames(1);
        made[1]->transform().SetLocalPosition(Vec3(3.0f, 0, 0));
        Frames(1);
        std::size_t expected = c.reports ? 2 : 0;  // one begin and one end
        EXPECT_EQ(logs[0]->events.size(), expected);
        EXPECT_EQ(logs[1]->events.size(), expected);
        for (Object* o : made) world.DestroyNow(*o);
    }
}

// A contact of a child's collider is heard by the child and also by the ancestor that holds the
// body, though that ancestor has no collider itself. The other side is told about the child, not
// about the body's owner.
TEST_F(PhysicsTest, BodyOnAnAncestorHearsItsChildrensContacts) {
    Object& player = Make("player", Vec3(-3, 0, 0));
    Body(player, true);
    ContactLog& playerLog = Log(player);
    Object& hitBox = Make("hitbox", Vec3(0, 1, 0), &player);
    Box(hitBox, Vec3(0.5f), true);
    ContactLog& hitLog = Log(hitBox);
    Object& gate = Make("gate", Vec3(0, 1, 0));
    Box(gate, Vec3(1), true);
    ContactLog& gateLog = Log(gate);
    Frames(1);
    // The hit box keeps its local offset of (0, 1, 0), so this puts it right on the gate.
    player.transform().SetLocalPosition(Vec3(0, 0, 0));
    Frames(1);
    EXPECT_EQ(hitLog.events, (std::vector<std::string>{"+gate"}));
    EXPECT_EQ(playerLog.events, (std::vector<std::string>{"+gate"}));
    EXPECT_EQ(gateLog.events, (std::vector<std::string>{"+hitbox"}));
    // The collider finds its body by looking up the hierarchy; the gate has none above it and
    // yields null.
    EXPECT_EQ(hitBox.GetComponent<BoxCollider>()->attachedRigidBody(), player.GetComponent<RigidBody>());
    EXPECT_EQ(gate.GetComponent<BoxCollider>()->attachedRigidBody(), nullptr);
}

// The two boxes coincide and the pair has both a trigger and a body, which would be enough for a
// report, but both colliders belong to the body on root.
TEST_F(PhysicsTest, CollidersOfOneBodyNeverReportEachOther) {
    Object& root = Make("root", Vec3(0));
    Body(root, true);
    Box(root, Vec3(1));
    Object& sensor = Make("sensor", Vec3(0), &root);
    Box(sensor, Vec3(1), true);
    ContactLog& log = Log(sensor);
    Frames(3);
    EXPECT_TRUE(log.events.empty());
}

// Switching an object or a collider off drops its contacts without a '-' entry, and switching it
// on while the shapes still overlap gives a fresh '+'. Listeners therefore cannot count on begins
// and ends coming in pairs.
TEST_F(PhysicsTest, DeactivatingEndsSilentlyAndReactivatingBeginsAgain) {
    Object& volume = Make("volume", Vec3(0));
    Box(volume, Vec3(2), true);
    ContactLog& volumeLog = Log(volume);
    Object& hit = Make("hit", Vec3(0));
    Box(hit, Vec3(0.5f));
    Body(hit, true);
    ContactLog& hitLog = Log(hit);
    Frames(1);
    ASSERT_EQ(hitLog.events, (std::vector<std::string>{"+volume"}));

    hit.SetActive(false);
    Frames(2);
    // The contact is really gone, not merely kept quiet until the object returns.
    EXPECT_EQ(physics().contactCount(), 0u);
    hit.SetActive(true);
    Frames(1);
    EXPECT_EQ(hitLog.events, (std::vector<std::string>{"+volume", "+volume"}));
    EXPECT_EQ(volumeLog.events, (std::vector<std::string>{"+hit", "+hit"}));

    // The same through the collider's enabled flag, on the volume's side this time.
    volume.GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(1);
    volume.GetComponent<BoxCollider>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(hitLog.events, (std::vector<std::string>{"+volume", "+volume", "+volume"}));

    // Leaving while disabled reports nothing either.
    volume.GetComponent<BoxCollider>()->SetEnabled(false);
    Frames(1);
    // Moved while the volume is off, so by the next frame there is neither an overlap to begin nor
    // an old contact to end.
    hit.transform().SetLocalPosition(Vec3(5, 0, 0));
    volume.GetComponent<BoxCollider>()->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(hitLog.events.size(), 3u);
}

// Destroying one side takes its body, collider and contact out of the physics, and the survivor's
// log keeps only the begin.
TEST_F(PhysicsTest, DestroyingRemovesBodiesWithoutEndReports) {
    Object& volume = Make("volume", Vec3(0));
    Box(volume, Vec3(2), true);
    ContactLog& volumeLog = Log(volume);
    Object& hit = Make("hit", Vec3(0));
    Box(hit, Vec3(0.5f));
    Body(hit, true);
    Frames(1);
    ASSERT_EQ(physics().bodyCount(), 1u);
    // Two colliders but one body, since the volume has none.
    ASSERT_EQ(physics().colliderCount(), 2u);
    world.Destroy(hit);
    Frames(2);
    EXPECT_EQ(physics().bodyCount(), 0u);
    EXPECT_EQ(physics().colliderCount(), 1u);
    EXPECT_EQ(physics().contactCount(), 0u);
    EXPECT_EQ(volumeLog.events, (std::vector<std::string>{"+hit"}));
}

// Hooks change the world while reports are being handed out, so delivery has to cope with
// receivers and partners that vanish halfway.
TEST_F(PhysicsTest, HooksMayDeactivateOrDestroyDuringReports) {
    // Like a one-shot pickup: the volume switches itself off when touched, and another volume
    // destroys the toucher outright. Reports already gathered for them must not be delivered.
    Object& pickup = Make("pickup", Vec3(0));
    Box(pickup, Vec3(1), true);
    ContactLog& pickupLog = Log(pickup);
    pickupLog.onReport = [&](Collider&, bool begin) { if (begin) pickup.SetActive(false); };
    Object& trap = Make("trap", Vec3(0.2f, 0, 0));
    Box(trap, Vec3(1), true);
    ContactLog& trapLog = Log(trap);
    // Starts far off so that both contacts begin in the same frame: at x = 0.1 the hit box spans
    // -0.15 to 0.35, inside the pickup (-0.5 to 0.5) and the trap (-0.3 to 0.7).
    Object& hit = Make("hit", Vec3(5, 0, 0));
    Box(hit, Vec3(0.5f));
    Body(hit, true);
    ContactLog& hitLog = Log(hit);
    trapLog.onReport = [&](Collider& other, bool begin) { if (begin) world.DestroyNow(other.object()); };
    Frames(1);
    hit.transform().SetLocalPosition(Vec3(0.1f, 0, 0));
    Frames(1);
    EXPECT_FALSE(pickup.activeSelf());
    EXPECT_EQ(world.FindObject("hit"), nullptr);
    // Each volume heard the hit box at most once; nothing ended with a report.
    EXPECT_LE(pickupLog.events.size(), 1u);
    EXPECT_LE(trapLog.events.size(), 1u);
    for (auto* log : {&pickupLog, &trapLog})
        for (auto& e : log->events) EXPECT_EQ(e, "+hit");
    (void)hitLog;
    Frames(2);
    EXPECT_EQ(physics().contactCount(), 0u);
    EXPECT_EQ(physics().bodyCount(), 0u);
}

TEST_F(PhysicsTest, ScaleOfTheHierarchyScalesShapes) {
    Object& parent = Make("parent", Vec3(0));
    parent.transform().SetLocalScale(Vec3(3, 1, 1));
    Object& volume = Make("volume", Vec3(0), &parent);
    Box(volume, Vec3(1), true);  // 3 wide in the world
    Object& hit = Make("hit", Vec3(1.65f, 0, 0));
    Box(hit, Vec3(0.2f));
    Body(hit, true);
    ContactLog& log = Log(hit);
    Frames(1);
    EXPECT_TRUE(log.events.empty());  // 1.65 - 0.1 > 1.5
    // The near face is now at 1.55 - 0.1 = 1.45, within the volume's reach of 1.5.
    hit.transform().SetLocalPosition(Vec3(1.55f, 0, 0));
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"+volume"}));
    // Shrinking the parent is a change of the volume's shape too.
    parent.transform().SetLocalScale(Vec3(2, 1, 1));
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"+volume", "-volume"}));
}

// Collider fields are plain data that can be written at any time; the physics picks up the new
// values on the next frame without being told.
TEST_F(PhysicsTest, EditedFieldsTakeEffectAtTheNextStep) {
    Object& volume = Make("volume", Vec3(0));
    BoxCollider& box = Box(volume, Vec3(1), true);
    Object& hit = Make("hit", Vec3(1.5f, 0, 0));
    Box(hit, Vec3(0.5f));
    Body(hit, true);
    ContactLog& log = Log(hit);
    Frames(1);
    // The volume's reach grows from 0.5 to 1.5 and passes the hit box's near face at 1.25.
    box.size = Vec3(3, 1, 1);
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"+volume"}));
    // The centre offset moves the box to x from -3.5 to -0.5, clear of the hit box.
    box.center = Vec3(-2, 0, 0);
    Frames(1);
    EXPECT_EQ(log.events, (std::vector<std::string>{"+volume", "-volume"}));
    // A solid that stops being a trigger no longer reports against another solid.
    box.center = Vec3(0);
    Frames(1);
    box.isTrigger = false;
    Frames(1);
    // Losing the trigger flag ends the contact with a report, unlike disabling the collider.
    EXPECT_EQ(log.events, (std::vector<std::string>{"+volume", "-volume", "+volume", "-volume"}));
}

// Time is saved up and spent in steps of 1/60 second. Half a step runs nothing, but it is kept,
// and the next half completes it.
TEST_F(PhysicsTest, StepsFollowScaledTimeWithACap) {
    PhysicsWorld& p = physics();
    EXPECT_EQ(p.Advance(1.0f / 60.0f), 1);
    EXPECT_EQ(p.Advance(1.0f / 120.0f), 0);
    EXPECT_EQ(p.Advance(1.0f / 120.0f), 1);
    EXPECT_EQ(p.Advance(3.0f / 60.0f), 3);
    EXPECT_EQ(p.Advance(0.0f), 0);
    // A stall runs the cap and drops the rest, so the next frame is a normal one.
    EXPECT_EQ(p.Advance(2.0f), p.maxStepsPerFrame());
    EXPECT_EQ(p.Advance(1.0f / 60.0f), 1);
    // Through the frame loop: time scale 0.5 runs one step every other frame.
    uint64_t before = p.stepCount();
    world.time().timeScale = 0.5f;
    Frames(10);
    EXPECT_EQ(p.stepCount() - before, 5u);
    world.time().timeScale = 0.0f;
    Frames(10);
    // The count has not moved since the check above, so a time scale of zero stops the steps
    // entirely.
    EXPECT_EQ(p.stepCount() - before, 5u);
}
