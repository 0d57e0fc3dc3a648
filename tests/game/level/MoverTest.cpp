/*
 * Checks a component that moves and turns a target around its starting pose in a repeating cycle.
 * Advance adds seconds times speed to the phase `current` and wraps it, Shape turns the phase into
 * a factor between -1 and 1, and that factor scales amplitudes laid along the target's starting
 * axes. Motion waits for OnLevelStarted unless playAnimationOnAwake is set. MoverRig runs whole
 * frames in a world, the wrapping test calls Advance on a bare Mover, and MoverContent loads JSON
 * to check which values are refused.
 */
#include "game/level/Mover.h"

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

#include <cmath>
#include <fstream>
#include <string>

using game::Mover;
using Type = Mover::MovementType;
using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A mover on its own object driving a target placed at `position`, turned by `rotation`.
struct MoverRig {
    engine::World world;
    Mover* mover = nullptr;
    engine::Object* target = nullptr;

    // `author` is a plain function pointer, so the lambdas passed in cannot capture. A test that
    // varies a field from a loop variable sets it after construction instead.
    explicit MoverRig(void (*author)(Mover&), Vec3 position = {1, 2, 3}, engine::Quat rotation = {1, 0, 0, 0}) {
        world.BeginLoad();
        target = &world.CreateObject("Target");
        target->transform().SetPositionAndRotation(position, rotation);
        mover = &world.CreateObject("Mover").AddComponent<Mover>();
        mover->target = engine::ObjectHandle(target);
        // Runs before EndLoad, so flags such as playAnimationOnAwake are already set when loading
        // ends.
        author(*mover);
        world.EndLoad();
    }
    Vec3 position() const { return target->transform().position(); }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) engine::RunFrame(world, dt);
    }
};

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST(Mover, ShapeFunctions) {
    struct Row {
        Type type;
        float at0, at25, at50, at100;
    };
    // Linear and Smooth go out and back within one phase unit, so they end where they began. Loop
    // climbs once from -1 to 1 as 2x - 1 and jumps back when the phase wraps.
    const Row rows[] = {
        {Type::Linear, -1, 0, 1, -1},
        {Type::Smooth, -1, 0, 1, -1},
        {Type::Loop, -1, -0.5f, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(engine::EnumName(r.type)));
        EXPECT_NEAR(Mover::Shape(r.type, 0.0f), r.at0, 1e-5f);
        EXPECT_NEAR(Mover::Shape(r.type, 0.25f), r.at25, 1e-5f);
        EXPECT_NEAR(Mover::Shape(r.type, 0.5f), r.at50, 1e-5f);
        EXPECT_NEAR(Mover::Shape(r.type, 1.0f), r.at100, 1e-5f);
    }
    // The table's sample points cannot tell Smooth from Linear. At 0.125 they part: about -0.707
    // against -0.5.
    EXPECT_NEAR(Mover::Smooth(0.125f), -std::cos(engine::math::kPi / 4), 1e-5f) << "Smooth is -cos 2πx";
    EXPECT_NEAR(Mover::Linear(0.125f), -0.5f, 1e-6f) << "Linear is a triangle";
}

TEST(Mover, AWaitingMoverTakesItsStartingPoseOnItsFirstFrameAndMovesFromTheFirstPress) {
    // Loop at the default phase 0.25 starts half an amplitude on the negative side.
    MoverRig rig([](Mover& m) {
        // Shape gives -0.5 at phase 0.25, times the amplitude 2 is -1, so z goes from 3 to 2.
        m.translationType = Type::Loop;
        m.translationAmplitude = {0, 0, 2};
    });
    EXPECT_FALSE(rig.mover->playAnimation);
    rig.Frames(1);
    ExpectNear(rig.position(), {1, 2, 2});
    // The centre is the pose from before the offset was applied. Taking it afterwards would shift
    // the whole path by one unit.
    ExpectNear(rig.mover->centerPosition, {1, 2, 3});
    // The pose is worked out from the centre each time and not added to the last one, so thirty
    // more waiting frames leave it where it is.
    rig.Frames(30);
    ExpectNear(rig.position(), {1, 2, 2});
    EXPECT_FLOAT_EQ(rig.mover->current, 0.25f) << "the phase waits too";

    game::GameEvents::OnLevelStarted.Raise(4);
    EXPECT_TRUE(rig.mover->playAnimation);
    rig.Frames(1);
    EXPECT_GT(rig.position().z, 2.0f);
    // One frame adds its seconds times the default speed 0.5, so the phase reaches about 0.2583.
    EXPECT_NEAR(rig.mover->current, 0.25f + 0.5f * kDt, 1e-6f);
}

TEST(Mover, AtTheDefaultPhaseLinearAndSmoothStartAtTheAuthoredPoseAndLoopHalfAnAmplitudeBack) {
    struct Case {
        Type type;
        float x;
    };
    for (const Case& c : {Case{Type::Linear, 1.0f}, Case{Type::Smooth, 1.0f}, Case{Type::Loop, -0.5f}}) {
        MoverRig rig([](Mover& m) { m.translationAmplitude = {3, 0, 0}; });
        // Setting the type after loading is early enough, because the starting pose is only taken
        // in the first frame. Loop gives 1 + 3 × -0.5 = -0.5, and the other two have shape value 0
        // and stay at 1.
        rig.mover->translationType = c.type;
        rig.Frames(1);
        EXPECT_NEAR(rig.position().x, c.x, 1e-5f) << engine::EnumName(c.type);
    }
}

TEST(Mover, TheAmplitudeIsInTheTargetsStartingAxesAndTheRotationTurnsAboutThem) {
    const engine::Quat yaw90 = engine::math::Euler(0, 90, 0);
    MoverRig rig(
        [](Mover& m) {
            m.translationAmplitude = {0, 0, 2};
            m.rotationType = Type::Linear;
            m.rotationAmplitude = {30, 0, 0};
            m.current = 0.5f;  // shape value 1 for Linear
        },
        {0, 0, 0}, yaw90);
    rig.Frames(1);
    ExpectNear(rig.position(), {2, 0, 0});  // the target's local z is world x
    // The starting rotation stands on the left, so the 30 degrees turn about the target's own x
    // axis and not the world's.
    const engine::Quat expected = yaw90 * engine::math::Euler(30, 0, 0);
    EXPECT_LT(engine::math::Angle(rig.target->transform().rotation(), expected), 1e-2f);
    // The target is already tilted by 30 degrees here, yet the result has no y part, so the axes
    // used are those of the start and not the present ones.
    ExpectNear(rig.mover->GlobalTranslationAplitude(), {2, 0, 0});
}

TEST(Mover, TheDelayHoldsThePoseOfPhaseOneAtTheEndOfEveryCycle) {
    // translationDelay 0.5 and speed 0.5: P = 1.5, a cycle lasts 3 s, the last second held.
    MoverRig rig([](Mover& m) {
        m.translationType = Type::Loop;
        m.translationAmplitude = {0, 1, 0};
        m.translationDelay = 0.5f;
        m.current = 0.0f;
        m.playAnimationOnAwake = true;
    });
    constexpr float kStep = 0.05f;
    rig.Frames(1, kStep);  // after frame k the phase is 0.025 k
    for (int frame = 1; frame < 120; ++frame) {  // 6 s: two cycles
        rig.Frames(1, kStep);
        // One frame ran before the loop, hence the + 1: at frame 1 the time is 0.1 s and the phase
        // 0.05.
        const float t = float(frame + 1) * kStep;  // seconds since the start
        const float inCycle = std::fmod(t, 3.0f);
        const float y = rig.position().y - 2.0f;
        // The margins leave out samples at 0, 2 and 3 s, where rounding could put the phase on
        // either side of the hold or the wrap.
        if (inCycle > 2.0f + 1e-3f && inCycle < 3.0f - 1e-3f) {
            EXPECT_NEAR(y, 1.0f, 1e-5f) << "held at phase 1 at " << t << " s";
        } else if (inCycle > 1e-3f && inCycle < 2.0f - 1e-3f) {
            // The phase is half the seconds, and Loop maps it to 2p - 1: one second in, the phase
            // is 0.5 and y is 0.
            EXPECT_NEAR(y, 2.0f * (inCycle * 0.5f) - 1.0f, 1e-3f) << "moving at " << t << " s";
        }
    }
}

TEST(Mover, ThePhaseWrapsWithOneRemainder) {
    struct Case {
        float delay, speed, start, seconds, expected;
        const char* why;
    };
    // Going forwards the period is 1 + delay, and a whole multiple lands on the period itself.
    // Going backwards it is 1 whatever the delay: 0.2 - 2.2 = -2 lands on 0 although the delay is
    // 0.5. The 1000.3 row computes its expected value in float too, since floats of that size are
    // about 0.00006 apart, more than the tolerance.
    const Case cases[] = {
        {0.5f, 0.5f, 1.4f, 0.4f, 0.1f, "1.6 wraps by P = 1.5"},
        {0.0f, 1.0f, 0.5f, 1.5f, 1.0f, "a whole period lands on P, not 0, as stepping down would"},
        {0.0f, -0.5f, 0.1f, 0.4f, 0.9f, "a negative speed wraps by 1"},
        {0.5f, -1.0f, 0.2f, 2.2f, 0.0f, "a negative whole number lands on 0"},
        {0.0f, 1.0f, 0.25f, 1000.3f, std::fmod(0.25f + 1000.3f, 1.0f), "a long frame is one remainder"},
        {0.0f, 1.0f, 0.25f, 1e9f, 1.0f, "a huge frame ends within the period at once"},
        {0.0f, 1.0f, 0.25f, INFINITY, 0.0f, "a phase that cannot be wrapped starts over"},
    };
    for (const Case& c : cases) {
        // Advance needs only these three fields, so no world or target is set up.
        Mover m;
        m.translationDelay = c.delay;
        m.speed = c.speed;
        m.current = c.start;
        m.Advance(c.seconds);
        EXPECT_NEAR(m.current, c.expected, 1e-5f) << c.why;
    }
}

namespace {

class MoverContent : public ::testing::Test {
protected:
    void SetUp() override {
        engine::RegisterEngineTypes(engine::TypeRegistry::Global());
        game::RegisterGameTypes(engine::TypeRegistry::Global());
    }
    // Loads a template whose root carries a Mover with `fields` and returns the problems.
    std::vector<std::string> Load(const std::string& fields) {
        // `fields` is pasted straight after the target entry, so unless it is empty it must begin
        // with a comma. Every call overwrites the same mover.json.
        std::ofstream(dir.path() / "mover.json")
            << R"({"name": "Thing", "components": [{"type": "Mover", "target": ".")" << fields << "}]}";
        // A new library for each call, so the errors returned belong to this content alone.
        engine::ContentLibrary library{dir.path()};
        library.Template("mover");
        return library.errors();
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(MoverContent, ValidationRejectsAPeriodThatIsNotPositiveAndAPhaseOutside0To1) {
    // Both values sit inside the limits: a delay of -0.5 still leaves a cycle of 0.5, and a phase
    // of exactly 1 is allowed.
    EXPECT_TRUE(Load(R"(, "translationDelay": -0.5, "current": 1)").empty());
    EXPECT_EQ(Load(R"(, "translationDelay": -1)"),
              std::vector<std::string>{"mover.json: Thing: Mover.translationDelay: must be greater than -1 (a cycle "
                                       "lasts 1 + translationDelay phase units), got -1.000000"});
    EXPECT_EQ(Load(R"(, "current": 1.5)"),
              std::vector<std::string>{"mover.json: Thing: Mover.current: must lie within 0..1, got 1.500000"});
    // 1e39 is a valid double but exceeds the largest float, about 3.4e38, so it is refused as a
    // number before any rule about speed.
    EXPECT_EQ(Load(R"(, "speed": 1e39)"),
              std::vector<std::string>{"mover.json: Thing: Mover.speed: number out of range, got 1e+39"});
    // An override in a copy is checked against the copy's values as they then stand.
    Load("");
    // mover.json has just been rewritten without extra fields, so the one bad value is the copy's
    // override, and the error must name level.json and the `set` entry.
    std::ofstream(dir.path() / "level.json")
        << R"({"name": "Level", "children": [{"name": "Copy", "template": "mover", "set": {":Mover": {"translationDelay": -3}}}]})";
    engine::ContentLibrary library{dir.path()};
    library.Template("level");
    EXPECT_EQ(library.errors(),
              std::vector<std::string>{"level.json: Level/Copy: set[\":Mover\"].translationDelay: must be greater than -1 "
                                       "(a cycle lasts 1 + translationDelay phase units), got -3.000000"});
}
