// Rotater (the curve-driven turn) and Saw (the track sized from its blade's mover).
#include "game/level/Rotater.h"
#include "game/level/Saw.h"

#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/GameTypes.h"
#include "game/core/GameEvents.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using engine::Vec3;
using game::Rotater;
using game::Saw;

namespace {

constexpr float kDt = 1.0f / 60.0f;

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Turns a second object through a straight-line curve, so the share of the angle reached equals
// the phase. One pass takes 2 seconds.
struct RotaterRig {
    engine::World world;
    Rotater* rotater = nullptr;
    engine::Object* spun = nullptr;

    explicit RotaterRig(bool playOnAwake) {
        world.BeginLoad();
        spun = &world.CreateObject("Spun");
        // Three non-zero angles, so that any part of the authored rotation surviving the first
        // turn would show in the result.
        spun->transform().SetLocalRotation(engine::math::Euler(10, 20, 30));
        rotater = &world.CreateObject("Rotater").AddComponent<Rotater>();
        rotater->objToRotate = engine::ObjectHandle(spun);
        rotater->playOnAwake = playOnAwake;
        // These are weights for each Euler angle, not a unit axis: at the full 90 degrees, y gets
        // 90 and z gets 45.
        rotater->localRotationAxis = {0, 1, 0.5f};
        rotater->rotationAngle = 90;
        rotater->rotationTime = 2;
        rotater->animationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
        world.EndLoad();
    }
};

}  // namespace

TEST(Rotater, ThePhaseWrapsOncePerFrameAndAHugeFrameStillEndsInside0To1) {
    struct Case {
        float t, step, expected;
    };
    // A sum above 1 keeps its remainder, so 0.98 + 0.05 gives 0.03 and 1000.75 gives 0.75. A whole
    // number lands on 1 and not on 0, as 0.5 + 0.5 and 0.3 + 1.7 show, so a pass that ends exactly
    // on a frame still shows its final angle.
    const Case cases[] = {{0.98f, 0.05f, 0.03f}, {0.5f, 0.5f, 1.0f}, {0.3f, 1.7f, 1.0f}, {0.25f, 1000.5f, 0.75f}};
    for (const Case& c : cases) {
        Rotater r;
        r.rotationTime = 1;
        r.t = c.t;
        r.Advance(c.step);
        EXPECT_NEAR(r.t, c.expected, 1e-4f) << c.t << " + " << c.step;
    }
    Rotater r;
    r.rotationTime = 4;
    r.t = 0.5f;
    // 0.5 + 2 / 4 is exactly 1, which again stays at 1.
    r.Advance(2.0f);  // half a pass: seconds are divided by rotationTime
    EXPECT_NEAR(r.t, 1.0f, 1e-6f);
}

TEST(Rotater, TheLocalEulerAnglesReplaceTheWholeRotationFromTheFirstPress) {
    RotaterRig rig(/*playOnAwake=*/false);
    const engine::Quat authored = rig.spun->transform().localRotation();
    for (int i = 0; i < 10; ++i) engine::RunFrame(rig.world, kDt);
    // Compared exactly, because a waiting rotater must not write the rotation at all. Even writing
    // its own angles for phase 0 would wipe out the authored ones.
    EXPECT_EQ(rig.spun->transform().localRotation(), authored) << "waiting for the level start";
    EXPECT_EQ(rig.rotater->t, 0.0f);

    game::GameEvents::OnLevelStarted.Raise(0);
    for (int i = 0; i < 30; ++i) engine::RunFrame(rig.world, kDt);  // half a second: a quarter pass
    EXPECT_NEAR(rig.rotater->t, 0.25f, 1e-4f);
    // 0.25 × 90 = 22.5° times the axis weights; the authored 10, 20, 30 are gone.
    const engine::Quat expected = engine::math::Euler(0, 22.5f, 11.25f);
    // The rotation is set outright from the curve and not added to what was there, so the expected
    // value holds no trace of the starting angles.
    EXPECT_LT(engine::math::Angle(rig.spun->transform().localRotation(), expected), 1e-2f);
}

TEST(Rotater, TheSlowDownFactorIsWrittenIntoEveryKeyEveryFrame) {
    // Plays from the start, so the frames below do their work without a level start event.
    RotaterRig rig(/*playOnAwake=*/true);
    // Flat tangents: the weights decide how long the turn lingers at each key.
    rig.rotater->animationCurve.SetKeys({{0, 0, 0, 0, 0.2f, 0.5f}, {0.5f, 0.8f, 0, 0, 0.1f, 0.9f}, {1, 1, 0, 0, 0.4f, 0.3f}});
    // The six weights given above all differ from 0, so a key the rotater missed would keep its
    // old value and fail the loop below.
    rig.rotater->slowDownFactor = 0.0f;
    engine::RunFrame(rig.world, kDt);
    for (const engine::CurveKey& k : rig.rotater->animationCurve.keys()) {
        // An exact comparison is right here, as the factor is copied into the key and not
        // computed.
        EXPECT_EQ(k.inWeight, 0.0f);
        EXPECT_EQ(k.outWeight, 0.0f);
    }
    // Weight 0 runs straight from key to key.
    EXPECT_NEAR(rig.rotater->animationCurve.Evaluate(0.05f), 0.08f, 1e-3f);
    rig.rotater->slowDownFactor = 0.7f;  // a change takes effect in the next frame
    engine::RunFrame(rig.world, kDt);
    for (const engine::CurveKey& k : rig.rotater->animationCurve.keys()) {
        EXPECT_EQ(k.inWeight, 0.7f);
        EXPECT_EQ(k.outWeight, 0.7f);
    }
    // At weight 0 the same point gave 0.08. With flat tangents, a heavier weight keeps the curve
    // close to the key's value for longer, so less of the turn is done by then.
    EXPECT_LT(rig.rotater->animationCurve.Evaluate(0.05f), 0.02f) << "heavy weights slow the turn around the key";
}

namespace {

// A saw whose track parts are objects of their own; the blade's mover amplitude is along z.
struct SawRig {
    engine::World world;
    Saw* saw = nullptr;
    game::Mover* mover = nullptr;
    engine::Object *bar = nullptr, *cap1 = nullptr, *cap2 = nullptr;

    // The layout is made from the mover's amplitude and the saw's radius, so both, and the
    // references to the parts, are set before EndLoad. The test reads the result without running a
    // frame.
    SawRig(float amplitudeZ, float radius) {
        world.BeginLoad();
        engine::Object& root = world.CreateObject("Saw");
        bar = &world.CreateObject("Track", &root);
        // The y scale of the bar, like that of the first cap, is authored here and must survive
        // the layout, which sets only the x and z scales.
        bar->transform().SetLocalScale({1, 0.3f, 1});
        cap1 = &world.CreateObject("Cap1", &root);
        cap1->transform().SetLocalPosition({0.5f, 0.2f, 0});
        cap1->transform().SetLocalScale({1, 0.6f, 1});
        cap2 = &world.CreateObject("Cap2", &root);
        engine::Object& blade = world.CreateObject("Blade", &root);
        mover = &root.AddComponent<game::Mover>();
        mover->target = engine::ObjectHandle(&blade);
        // The x amplitude is there to be ignored: the track runs along z, and none of the expected
        // sizes or positions contain 0.25.
        mover->translationAmplitude = {0.25f, 0, amplitudeZ};
        saw = &root.AddComponent<Saw>();
        saw->sawRadius = radius;
        saw->thickness = 0.2f;
        saw->mover = mover;
        saw->center = engine::ObjectHandle(bar);
        saw->cap1 = engine::ObjectHandle(cap1);
        saw->cap2 = engine::ObjectHandle(cap2);
        world.EndLoad();
    }
};

}  // namespace

TEST(Saw, TheBarCoversTheSweepPlusTheRadiusAndTheCapsSitAtItsEnds) {
    SawRig rig(2.0f, 1.5f);  // laid out at creation
    // The length is twice the sweep plus the radius: 2 × (2 + 1.5) = 7. The width is the
    // thickness.
    ExpectNear(rig.bar->transform().localScale(), {0.2f, 0.3f, 7.0f});
    // Half the bar's length, 3.5, goes into z only, so the cap keeps its authored offsets of 0.5
    // and 0.2.
    ExpectNear(rig.cap1->transform().localPosition(), {0.5f, 0.2f, 3.5f});
    ExpectNear(rig.cap1->transform().localScale(), {0.2f, 0.6f, 0.2f});
    ExpectNear(rig.cap2->transform().localPosition(), {0, 0, -3.5f});

    rig.mover->translationAmplitude.z = 1.0f;  // an edit while playing shows in the next frame
    // The layout is worked out again each frame from the current amplitude: 2 × (1 + 1.5) = 5,
    // with the caps at 2.5 on either side.
    engine::RunFrame(rig.world, kDt);
    ExpectNear(rig.bar->transform().localScale(), {0.2f, 0.3f, 5.0f});
    ExpectNear(rig.cap2->transform().localPosition(), {0, 0, -2.5f});
}

TEST(Saw, TheTrackFollowsTheContentOfTheTemplateAndOfEveryCopy) {
    engine::RegisterEngineTypes(engine::TypeRegistry::Global());
    game::RegisterGameTypes(engine::TypeRegistry::Global());
    testsupport::TempDir dir;
    // Opening a file for writing does not create its folder, so the folder must exist first.
    std::filesystem::create_directories(dir.path() / "templates");
    // Mover and Saw share the root, which is why the saw refers to its mover as ".". The track
    // comes out at 2 × (2 + 1) = 6.
    std::ofstream(dir.path() / "templates/saw.json") << R"({"name": "Saw", "components": [
        {"type": "Mover", "target": "Blade", "translationAmplitude": [0, 0, 2]},
        {"type": "Saw", "sawRadius": 1, "mover": ".", "center": "Track", "cap1": "Cap1", "cap2": "Cap2"}],
      "children": [{"name": "Track"}, {"name": "Cap1"}, {"name": "Cap2"}, {"name": "Blade"}]})";
    // Only the mover is overridden, not the saw, so the saw must be laid out again after the
    // override is applied.
    std::ofstream(dir.path() / "templates/level.json") << R"({"name": "Level", "children": [
        {"name": "Wide", "template": "templates/saw", "set": {":Mover": {"translationAmplitude": [0, 0, 4]}}}]})";
    engine::ContentLibrary library{dir.path()};
    const engine::Object* saw = library.Template("templates/saw");
    // The message is evaluated only when the assertion fails, so front() is not called on the
    // empty error list of a successful load.
    ASSERT_NE(saw, nullptr) << library.errors().front();
    // Laid out when the content was loaded: the template itself already has its shape.
    EXPECT_FLOAT_EQ(saw->FindChild("Track")->transform().localScale().z, 6.0f);

    const engine::Object* level = library.Template("templates/level");
    ASSERT_NE(level, nullptr) << library.errors().front();
    engine::World world;
    // No frame is run after this, so the sizes below come from loading and copying and not from
    // the saw's update.
    engine::Object& copy = world.Instantiate(*level);
    // 2 × (4 + 1) = 10, and the cap sits at half of that.
    EXPECT_FLOAT_EQ(copy.FindChild("Wide/Track")->transform().localScale().z, 10.0f)
        << "an override of the mover in a level file resizes that copy's track";
    EXPECT_FLOAT_EQ(copy.FindChild("Wide/Cap1")->transform().localPosition().z, 5.0f);
}
