/*
 * Checks a Spline component against answers known by other means: its own points, straight lines
 * of known length, dense sampling, and a second spline built from scratch. Positions along the
 * curve are given as a percent from 0 to 1 measured by arc length, except in EvaluateAtParameter,
 * where the points themselves are evenly spaced. Evaluate reads a table that has to follow changes
 * of the points and of the object's transform, and EvaluateExact is the reference for it. Local
 * points go in through Make, while samples and GetPoint come back in world space.
 */
#include "engine/content/TypeRegistry.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "engine/spline/Spline.h"
#include "engine/spline/SplineTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// The tolerance applies to each axis on its own, not to the distance between the points.
void ExpectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class SplineTest : public ::testing::Test {
protected:
    // Each call puts the spline on an object of its own, owned by the fixture's world, so a test
    // can hold several at once and keep using the earlier references.
    Spline& Make(std::vector<Vec3> points) {
        Spline& s = world.CreateObject("path").AddComponent<Spline>();
        s.SetLocalPoints(std::move(points));
        return s;
    }
    World world;
};

// A winding path over uneven ground with uneven spacing.
const std::vector<Vec3> kWinding = {{0, 0, 0}, {0, 0.5f, 4}, {3, 1, 6}, {3.5f, 0, 12}, {-2, -0.5f, 14}, {-2, 0, 15}};

// The object is moved but neither turned nor scaled, so a world point is just the local one plus
// the offset. With 6 points, point i sits at parameter i/5, however unevenly the points are
// spaced.
TEST_F(SplineTest, PassesThroughEveryPointAndStartsAndEndsOnTheEndPoints) {
    Spline& s = Make(kWinding);
    s.transform().SetPosition({10, 0, -5});
    const std::size_t n = kWinding.size();
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        ExpectVec(s.EvaluateAtParameter(static_cast<double>(i) / static_cast<double>(n - 1)).position,
                  kWinding[i] + Vec3(10, 0, -5));
    }
    // Both ways of evaluating are held to a tighter tolerance at the ends, where the curve has to
    // land on the first and last point.
    for (auto eval : {&Spline::Evaluate, &Spline::EvaluateExact}) {
        ExpectVec((s.*eval)(0.0).position, s.GetPoint(0), 1e-5f);
        ExpectVec((s.*eval)(1.0).position, s.GetPoint(n - 1), 1e-5f);
    }
}

TEST_F(SplineTest, PercentIsArcLengthNotCurveParameter) {
    // Collinear points spaced 3 and 7 apart: the curve is the straight line.
    Spline& s = Make({{0, 0, 0}, {0, 0, 3}, {0, 0, 10}});
    EXPECT_NEAR(s.Length(), 10.0, 1e-4);
    ExpectVec(s.Evaluate(0.5).position, {0, 0, 5});
    ExpectVec(s.EvaluateExact(0.25).position, {0, 0, 2.5f});
    // Parameter 0.5 is the middle one of three points, at z = 3, while percent 0.5 is the middle
    // of the length, at z = 5. The sample reports its percent as arc length: 3 / 10 = 0.3.
    ExpectVec(s.EvaluateAtParameter(0.5).position, {0, 0, 3});
    EXPECT_NEAR(s.EvaluateAtParameter(0.5).percent, 0.3, 1e-5);
}

TEST_F(SplineTest, SamplesLookAlongTheCurveWithUpTowardWorldUp) {
    // The path is symmetric about x = 5, so the tangent at its middle runs along x.
    Spline& flat = Make({{0, 0, 0}, {5, 0, 5}, {10, 0, 0}});
    SplineSample mid = flat.EvaluateExact(0.5);
    ExpectVec(mid.forward, {1, 0, 0});
    ExpectVec(math::Forward(mid.rotation), mid.forward);
    ExpectVec(math::Up(mid.rotation), math::kUp);

    Spline& slope = Make({{0, 0, 0}, {0, 3, 4}});
    SplineSample up = slope.Evaluate(0.5);
    // The direction (0,3,4) has length 5, giving (0, 0.6, 0.8). With the right axis level, the up
    // axis leans back by the same angle and its y is 0.8.
    ExpectVec(up.forward, {0, 0.6f, 0.8f});
    ExpectVec(math::Right(up.rotation), math::kRight);  // no roll: the right axis stays level
    EXPECT_GT(math::Up(up.rotation).y, 0.7f);
}

TEST_F(SplineTest, TableAndExactEvaluationAgree) {
    Spline& s = Make(kWinding);
    for (double p = 0.0; p <= 1.0; p += 0.05) {
        SCOPED_TRACE(p);
        ExpectVec(s.Evaluate(p).position, s.EvaluateExact(p).position, 1e-4f);
    }
}

// The points alone span more than 20 units, so 3 units from 0.2 ends below 0.36, well clear of the
// clamp. Past an end the result is exactly 1 or 0, so those checks use equality.
TEST_F(SplineTest, TravelMovesByArcLengthAndClampsAtTheEnds) {
    Spline& s = Make(kWinding);
    const double length = s.Length();
    double p = s.Travel(0.2, 3.0);
    EXPECT_NEAR((p - 0.2) * length, 3.0, 1e-9);
    // The distance measured along the curve itself (fine chords) between the two samples.
    double walked = 0.0;
    // Adds up 400 short chords between the two percents. A chord is no longer than its arc, so the
    // sum comes close to 3 from below.
    Vec3 last = s.EvaluateExact(0.2).position;
    for (int i = 1; i <= 400; ++i) {
        Vec3 next = s.EvaluateExact(0.2 + (p - 0.2) * i / 400.0).position;
        walked += glm::length(next - last);
        last = next;
    }
    EXPECT_NEAR(walked, 3.0, 1e-3);
    EXPECT_NEAR(s.Travel(p, 3.0, TravelDirection::Backward), 0.2, 1e-12);
    EXPECT_NEAR(s.Travel(p, -3.0), 0.2, 1e-12) << "a negative distance goes the other way";
    EXPECT_EQ(s.Travel(0.9, 10 * length), 1.0);
    EXPECT_EQ(s.Travel(0.1, 10 * length, TravelDirection::Backward), 0.0);
}

// Nearest percent by brute force over dense exact samples.
double NearestByScan(const Spline& s, const Vec3& point) {
    // Steps of 1/20000 put the best sample close enough for the 1e-4 comparisons below. On a tie
    // the earlier percent is kept, and the subtraction is done in double so that nearly equal
    // distances stay distinct.
    double best = 0.0, bestDistance = 1e30;
    for (int i = 0; i <= 20000; ++i) {
        double p = i / 20000.0;
        double d = glm::length(glm::dvec3(s.EvaluateExact(p).position) - glm::dvec3(point));
        if (d < bestDistance) { bestDistance = d; best = p; }
    }
    return best;
}

TEST_F(SplineTest, ProjectFindsThePercentOfPointsOnAndNearTheCurve) {
    Spline& s = Make(kWinding);
    s.transform().SetPositionAndRotation({1, 2, 3}, math::Euler(0, 40, 0));
    for (double p : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        SCOPED_TRACE(p);
        SplineSample at = s.EvaluateExact(p);
        EXPECT_NEAR(s.Project(at.position), p, 1e-5);
        // Off to the side (along the sample's right axis) the nearest point is still this one.
        Vec3 beside = at.position + math::Right(at.rotation) * 0.05f;
        // The offset is at right angles to the tangent, so the nearest percent hardly moves; the
        // looser tolerance allows for the curve's bend.
        EXPECT_NEAR(s.Project(beside), p, 1e-3);
    }
    EXPECT_EQ(s.Project(s.GetPoint(0) - s.EvaluateExact(0.0).forward * 5.0f), 0.0) << "before the start";
    EXPECT_EQ(s.Project(s.GetPoint(5) + s.EvaluateExact(1.0).forward * 5.0f), 1.0) << "past the end";
    // Far from the curve the answer is still the nearest point, not merely a near one.
    Vec3 far = s.EvaluateExact(0.6).position + math::Right(s.EvaluateExact(0.6).rotation) * 0.8f + Vec3(0, 30, 0);
    // At 0.8 to the side and 30 up, percent 0.6 need not be the nearest any more, so the expected
    // value comes from the scan.
    EXPECT_NEAR(s.Project(far), NearestByScan(s, far), 1e-4);
}

TEST_F(SplineTest, ProjectSearchesTheWholeCurveOfAUShapedPath) {
    // Down one arm, round the bend, up the other arm: a point beside the far arm must not
    // settle on the near one, whichever end a local search would begin from.
    Spline& s = Make({{0, 0, 10}, {0, 0, 0}, {1, 0, -1}, {2, 0, 0}, {2, 0, 10}});
    struct Case { Vec3 point; bool farArm; };
    // The path is symmetric about x = 1, so the bend is at percent 0.5 and a larger percent means
    // the far arm. The point (1.2, 0, 3) is about 0.8 from the far arm and 1.2 from the near one,
    // close enough to call to catch a search that stays on one side.
    const Case cases[] = {{{1.7f, 0, 8}, true}, {{1.2f, 0, 3}, true}, {{0.3f, 0, 8}, false}, {{0.8f, 0, 2}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.z);
        double p = s.Project(c.point);
        EXPECT_EQ(p > 0.5, c.farArm);
        EXPECT_NEAR(p, NearestByScan(s, c.point), 1e-4);
    }
}

// An index equal to the count appends, a smaller one replaces, and a larger one changes nothing
// and logs an error naming the index.
TEST_F(SplineTest, SettingThePointAtTheCountAppends) {
    Spline& s = Make({{0, 0, 0}, {0, 0, 5}});
    double before = s.Length();
    s.SetLocalPoint(s.pointCount(), {0, 0, 9});
    EXPECT_EQ(s.pointCount(), 3u);
    EXPECT_NEAR(s.Length(), 9.0, 1e-4) << "the table is rebuilt after a change";
    EXPECT_GT(s.Length(), before);
    ExpectVec(s.Evaluate(1.0).position, {0, 0, 9});

    s.SetLocalPoint(0, {0, 0, 1});
    EXPECT_NEAR(s.Length(), 8.0, 1e-4) << "replacing a point";

    std::vector<std::string> errors;
    auto old = Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    s.SetLocalPoint(7, {1, 1, 1});
    // Put back before the ASSERT below, which returns from the test on failure and would leave the
    // log calling a lambda whose captured vector is gone.
    Log::SetSink(old);
    EXPECT_EQ(s.pointCount(), 3u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("index 7"), std::string::npos) << errors[0];
}

TEST_F(SplineTest, TheCurveFollowsItsObject) {
    Spline& s = Make({{0, 0, 0}, {0, 0, 4}, {2, 0, 8}});
    Vec3 localMid = s.Evaluate(0.5).position;
    double length = s.Length();

    s.transform().SetPositionAndRotation({5, 1, 0}, math::Euler(0, 90, 0));
    // A turn of 90° about y takes (0,0,4) to (4,0,0), and adding the position (5,1,0) gives
    // (9,1,0).
    ExpectVec(s.GetPoint(1), {9, 1, 0});
    ExpectVec(s.Evaluate(0.5).position, s.transform().TransformPoint(localMid));
    ExpectVec(s.Evaluate(0.0).forward, {1, 0, 0});  // the tangent turns with the object
    EXPECT_NEAR(s.Length(), length, 1e-4);

    s.transform().SetLocalScale(Vec3(2.0f));
    EXPECT_NEAR(s.Length(), 2.0 * length, 1e-3) << "length is measured in world units";

    // A world-space point written back lands in local space.
    s.SetPoint(2, {5, 1, -6});
    ExpectVec(s.GetPoint(2), {5, 1, -6});
    // Undoing the transform in reverse order: less the position it is (0,0,-6), turned back
    // (6,0,0), and divided by the scale of 2 it is (3,0,0).
    ExpectVec(s.GetLocalPoint(2), {3, 0, 0});
}

// Copies share the table their template built; each must still answer exactly as a spline
// that never shared anything, wherever it is moved and whatever points it is given. (Poses
// by local position and scale: rotations set twice round differently in the last bit.)
TEST_F(SplineTest, ACopyAnswersExactlyAsAFreshSplineWhereverItGoes) {
    // Instantiate copies registered component types only, so without this the copy would have no
    // Spline to fetch.
    RegisterSplineTypes(TypeRegistry::Global());
    auto place = [](Spline& s, const Vec3& position, float scale) -> Spline& {
        s.transform().SetLocalPosition(position);
        s.transform().SetLocalScale(Vec3(scale));
        return s;
    };
    // Compares with equality and no tolerance: a copy working from a shared table has to take the
    // same arithmetic steps as a spline that built its own.
    auto expectSame = [](const Spline& a, const Spline& b) {
        EXPECT_EQ(a.Length(), b.Length());
        for (double p : {0.0, 0.13, 0.5, 0.91, 1.0}) {
            EXPECT_EQ(a.Evaluate(p).position, b.Evaluate(p).position) << p;
            EXPECT_EQ(a.Evaluate(p).rotation, b.Evaluate(p).rotation) << p;
            EXPECT_EQ(a.EvaluateExact(p).position, b.EvaluateExact(p).position) << p;
        }
        EXPECT_EQ(a.Project({2, 0, 7}), b.Project({2, 0, 7}));
    };
    Spline& original = place(Make(kWinding), {1, 2, 3}, 1.0f);
    const SplineSample before = original.Evaluate(0.37);

    Spline& copy = *world.Instantiate(original.object()).GetComponent<Spline>();
    {
        SCOPED_TRACE("where the template is");
        expectSame(copy, place(Make(kWinding), {1, 2, 3}, 1.0f));
    }
    {
        SCOPED_TRACE("moved and scaled");
        place(copy, {-4, 0, 9}, 1.5f);
        expectSame(copy, place(Make(kWinding), {-4, 0, 9}, 1.5f));
    }
    {
        SCOPED_TRACE("bent");
        std::vector<Vec3> bent = kWinding;
        bent[2] = {5, 1, 6};
        // From here the copy's points differ from the template's, so it needs a table of its own.
        // Writing into the shared one would change the original, which the check at the end would
        // show.
        copy.SetLocalPoint(2, bent[2]);
        expectSame(copy, place(Make(bent), {-4, 0, 9}, 1.5f));
    }
    EXPECT_EQ(original.Evaluate(0.37).position, before.position) << "the template's own table is untouched";
}

// With no points the curve collapses to the object's position, its length is 0 and Travel returns
// the percent unchanged, where dividing by the length would not give a finite number. A single
// point answers for every percent.
TEST_F(SplineTest, DegenerateSplinesGiveFiniteAnswers) {
    Spline& none = Make({});
    none.transform().SetPosition({1, 2, 3});
    EXPECT_EQ(none.Length(), 0.0);
    ExpectVec(none.Evaluate(0.5).position, {1, 2, 3});
    EXPECT_EQ(none.Project({0, 0, 0}), 0.0);
    EXPECT_EQ(none.Travel(0.3, 5.0), 0.3);

    Spline& one = Make({{0, 1, 0}});
    ExpectVec(one.Evaluate(0.7).position, {0, 1, 0});

    // Doubled points make segments of zero length, where a tangent taken from the difference of
    // neighbours would be zero and could not be normalised. The length is 4 + 3 = 7, so the corner
    // lies at percent 4/7.
    Spline& repeated = Make({{0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {0, 0, 4}, {3, 0, 4}});
    EXPECT_NEAR(repeated.Length(), 7.0, 1e-3);
    // A step of 0.125 is exact in binary, so the loop does reach 1.0.
    for (double p = 0.0; p <= 1.0; p += 0.125) {
        SplineSample at = repeated.EvaluateExact(p);
        EXPECT_TRUE(std::isfinite(at.position.x) && std::isfinite(at.forward.x)) << p;
        EXPECT_NEAR(glm::length(at.forward), 1.0f, 1e-4f);
    }
    ExpectVec(repeated.EvaluateExact(4.0 / 7.0).position, {0, 0, 4}, 1e-3f);
}

}  // namespace
