/*
 * Checks how a keyed float curve is evaluated and how it is read from JSON. The evaluation tests
 * build curves from key lists and compare Evaluate with references worked out here: a cubic
 * Hermite polynomial for default weights and a cubic Bezier for explicit ones. Edge cases cover
 * times outside the keys, empty and single-key curves, a time that is not a number, and keys given
 * out of order. The loading tests pass JSON through FieldTraits with a context that collects
 * messages together with the field path, so both the fault and its place can be asserted.
 */
#include "engine/anim/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The plain cubic Hermite segment between two keys, written out independently.
float Hermite(const CurveKey& a, const CurveKey& b, float t) {
    // Tangents are slopes in value per unit of time, so they are scaled by dt once time is mapped
    // to s in 0..1. The two keys need different times, or dt is zero.
    float dt = b.time - a.time, s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outTangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * dt * b.inTangent;
}

TEST(AnimationCurve, WeightsOfOneThirdGiveTheHermiteCurve) {
    // The fields are time, value, inTangent, outTangent. The segments last 0.4 and 1.1, so a
    // missing dt factor shows up, and the middle key has different slopes on its two sides (-1 in,
    // 0.5 out), so using the wrong side does too.
    std::vector<CurveKey> keys = {{0.0f, 0.0f, 0.0f, 2.0f}, {0.4f, 1.0f, -1.0f, 0.5f}, {1.5f, -0.5f, 3.0f, 0.0f}};
    AnimationCurve curve(keys);
    for (std::size_t k = 0; k + 1 < keys.size(); ++k)
        for (float f : {0.1f, 0.25f, 0.5f, 0.8f, 0.95f}) {
            float t = keys[k].time + f * (keys[k + 1].time - keys[k].time);
            EXPECT_NEAR(curve.Evaluate(t), Hermite(keys[k], keys[k + 1], t), 1e-5f) << "t=" << t;
        }
}

TEST(AnimationCurve, PassesThroughItsKeysAndHoldsTheEndValuesOutside) {
    // The slopes of 5 make extrapolation visible: following the tangent would give 2 - 5 = -3 at
    // time 0, and -3 + 2.5 = -0.5 at time 2.5.
    AnimationCurve curve({{1.0f, 2.0f, 5.0f, 5.0f}, {2.0f, -3.0f, 5.0f, 5.0f}});
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), -3.0f);
    EXPECT_EQ(curve.Evaluate(0.0f), 2.0f) << "before the first key: its value, not the tangent's line";
    EXPECT_EQ(curve.Evaluate(-100.0f), 2.0f);
    EXPECT_EQ(curve.Evaluate(2.5f), -3.0f);
}

TEST(AnimationCurve, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f) << "no keys";
    AnimationCurve one({{0.3f, 7.0f, 1.0f, 1.0f}});
    for (float t : {-1.0f, 0.3f, 5.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << "one key is a constant";
    // A time that is not a number (a 0/0 upstream) reads as before the first key, not past
    // the end of the keys.
    AnimationCurve two({{0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f, 0.0f}});
    // Every ordered comparison with NaN is false, so which end a key search falls to depends on
    // how its test is written. This pins it to the first key.
    EXPECT_EQ(two.Evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(AnimationCurve, KeysAreSortedByTime) {
    AnimationCurve curve({{1.0f, 10.0f}, {0.0f, 0.0f}});
    EXPECT_EQ(curve.keys().front().time, 0.0f);
    EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 10.0f);
    // A key added later must also land in time order, here between the existing keys at 0 and 1.
    curve.AddKey({0.5f, 20.0f});
    EXPECT_EQ(curve.Evaluate(0.5f), 20.0f);
}

TEST(AnimationCurve, WeightedKeysFollowTheBezierInTimeAndValue) {
    // Control points of the segment (time, value): (0, 0), (w0, w0 m0), (1 - w1, 1 - w1 m1), (1, 1).
    struct Case { float outWeight, inWeight, outTangent, inTangent; };
    const Case cases[] = {{0.7f, 0.7f, 0.0f, 0.0f}, {0.1f, 0.9f, 3.0f, -1.0f}, {0.5f, 0.2f, 1.0f, 4.0f}, {1.0f, 1.0f, 2.0f, 2.0f}};
    for (const Case& c : cases) {
        // Only the sides that face the segment matter: a's out tangent and weight, b's in tangent
        // and weight. The outer sides keep neutral values.
        CurveKey a{0.0f, 0.0f, 0.0f, c.outTangent, kDefaultCurveWeight, c.outWeight};
        CurveKey b{1.0f, 1.0f, c.inTangent, 0.0f, c.inWeight, kDefaultCurveWeight};
        AnimationCurve curve({a, b});
        // A weight is the handle's length along time as a fraction of the segment, and its height
        // is that length times the slope. Weights of 0.7 with flat tangents put the handles at
        // (0.7, 0) and (0.3, 1).
        const float x1 = c.outWeight, y1 = c.outWeight * c.outTangent;
        const float x2 = 1 - c.inWeight, y2 = 1 - c.inWeight * c.inTangent;
        // Here s is the Bezier parameter, not time. Evaluate gets only x and has to find the
        // matching s itself. In the first case s = 0.3 gives x = 0.3924 and y = 0.216.
        for (float s : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
            float u = 1 - s;
            float x = 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s;
            float y = 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s;
            EXPECT_NEAR(curve.Evaluate(x), y, 1e-4f) << "weights " << c.outWeight << "/" << c.inWeight << " s=" << s;
        }
    }
}

TEST(AnimationCurve, HeavierWeightsChangeTheShape) {
    // Flat tangents at both keys: heavier weights hold the ends longer, so the value at a
    // quarter of the way is lower and at three quarters higher than the Hermite curve's.
    CurveKey a{0.0f, 0.0f}, b{1.0f, 1.0f};
    AnimationCurve plain({a, b});
    // The initializer list copied the keys, so plain keeps its default weights.
    a.outWeight = b.inWeight = 0.7f;
    AnimationCurve heavy({a, b});
    EXPECT_NEAR(heavy.Evaluate(0.5f), 0.5f, 1e-5f) << "symmetric weights keep the middle";
    EXPECT_LT(heavy.Evaluate(0.25f), plain.Evaluate(0.25f) - 0.02f);
    EXPECT_GT(heavy.Evaluate(0.75f), plain.Evaluate(0.75f) + 0.02f);
}

// ---- loading from content ----

class RecordingContext : public LoadContext {
public:
    std::vector<std::string> errors;
    std::vector<std::string> path;
    // Joins the open fields with dots, outermost first, giving for example "keys.[0].inWeight:
    // ...". At the top level the path is empty and the message starts with ": ".
    void Error(const std::string& message) override {
        std::string where;
        for (auto& p : path) where += (where.empty() ? "" : ".") + p;
        errors.push_back(where + ": " + message);
    }
    void PushField(std::string name) override { path.push_back(std::move(name)); }
    // The loader must pair each pop with an earlier push, because pop_back on an empty vector is
    // undefined.
    void PopField() override { path.pop_back(); }
    void ResolveLater(std::string, std::function<std::string(Object*)>) override {}
    const Object* FindTemplate(std::string_view) override { return nullptr; }
    const Object* FindAsset(std::string_view) override { return nullptr; }
};

TEST(AnimationCurveLoad, ReadsKeysWithOptionalWeights) {
    Json j = Json::parse(R"({"keys":[
        {"time":0,"value":0,"inTangent":0,"outTangent":1,"inWeight":0.5,"outWeight":0.25},
        {"time":1,"value":2}]})");
    RecordingContext ctx;
    AnimationCurve curve;
    ASSERT_TRUE(FieldTraits<AnimationCurve>::Load(curve, j, ctx));
    EXPECT_TRUE(ctx.errors.empty());
    ASSERT_EQ(curve.keyCount(), 2u);
    EXPECT_EQ(curve.keys()[0].outTangent, 1.0f);
    EXPECT_EQ(curve.keys()[0].outWeight, 0.25f);
    // The second key gives only time and value, so its weights must fall back to the default and
    // its tangents to zero.
    EXPECT_EQ(curve.keys()[1].inWeight, kDefaultCurveWeight);
    EXPECT_EQ(curve.keys()[1].inTangent, 0.0f);
    EXPECT_EQ(curve.Evaluate(1.0f), 2.0f);
}

TEST(AnimationCurveLoad, ReportsWhatIsWrongAndWhere) {
    struct Case { const char* json; const char* error; };
    // Each expected text is searched for inside the first reported error, so later errors are not
    // compared.
    const Case cases[] = {
        {R"([1, 2])", "expected a curve"},
        {R"({"points":[]})", "points: unknown field"},
        {R"({"keys":{"time":0}})", "keys: expected a list of keys"},
        {R"({"keys":[{"time":0}]})", "keys.[0]: key has no \"value\""},
        {R"({"keys":[{"time":0,"value":1},{"time":"a","value":1}]})", "keys.[1].time: expected a number"},
        {R"({"keys":[{"time":0,"value":1,"inWeight":1.5}]})", "keys.[0].inWeight: weight must be between 0 and 1"},
        {R"({"keys":[{"time":0,"value":1,"slope":1}]})", "keys.[0].slope: unknown field"},
        {R"({"keys":[3]})", "keys.[0]: expected a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        RecordingContext ctx;
        // Starts with a recognisable value of 9. The case whose second key is bad has a valid
        // first key of value 1, so a load that stored keys as it went would be caught.
        AnimationCurve curve({{0.0f, 9.0f}});
        EXPECT_FALSE(FieldTraits<AnimationCurve>::Load(curve, Json::parse(c.json), ctx));
        ASSERT_FALSE(ctx.errors.empty());
        EXPECT_NE(ctx.errors.front().find(c.error), std::string::npos) << ctx.errors.front();
        EXPECT_EQ(curve.Evaluate(0.0f), 9.0f) << "a curve that fails to load keeps its keys";
    }
}

}  // namespace
