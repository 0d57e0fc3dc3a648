/*
 * Checks the float and vector maths helpers against values worked out by hand. Remapping is tested
 * inside, outside and on reversed ranges, and the curves on known points. The vector forms are
 * then compared component by component with the float forms, so they rest on the float results
 * being right.
 */
#include "game/core/StaticMath.h"

#include <gtest/gtest.h>

#include <cmath>

using game::StaticMath;

namespace {

// The rows below fill these fields by position, so their order must not change. The last two are
// the expected results without and with clamping.
struct RemapCase {
    float value, from1, to1, from2, to2;
    float remap, clamped;
};

TEST(StaticMath, RemapAndRemapClamped) {
    const float m = 0.7f;  // a climb factor: the range m .. m + 1 over a source of 10 .. -10
    const RemapCase cases[] = {
        {5, 0, 10, 100, 200, 150, 150},
        {20, 0, 10, 100, 200, 300, 200},
        {-5, 0, 10, 100, 200, 50, 100},
        {10, 10, -10, m, m + 1, m, m},
        {-10, 10, -10, m, m + 1, m + 1, m + 1},
        {0, 10, -10, m, m + 1, m + 0.5f, m + 0.5f},
        {30, 10, -10, m, m + 1, m - 1, m},
        {-30, 10, -10, m, m + 1, m + 2, m + 1},
        // from2 above to2: the lower bound is tested first, so a result below from2 gives
        // from2 and everything else ends at to2.
        {5, 0, 10, 200, 100, 150, 200},
        {-5, 0, 10, 200, 100, 250, 100},
    };
    // For example, 20 from 0..10 onto 100..200 gives 100 + 20 * 100 / 10 = 300, clamped to 200.
    // With the source 10..-10, the value 30 lies (30 - 10) / -20 = -1 of the way along, giving m -
    // 1, clamped to m.
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " from " << c.from1 << ".." << c.to1 << " onto "
                                        << c.from2 << ".." << c.to2);
        EXPECT_FLOAT_EQ(StaticMath::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.remap);
        EXPECT_FLOAT_EQ(StaticMath::RemapClamped(c.value, c.from1, c.to1, c.from2, c.to2), c.clamped);
    }
}

TEST(StaticMath, BezierCurvesExtrapolateOutsideZeroToOne) {
    EXPECT_FLOAT_EQ(StaticMath::QuadraticCurve(0, 1, 0, 0.5f), 0.5f);
    // The middle term is 2 * t * (1 - t) * 1, so t = 2 gives 2 * 2 * -1 = -4. Clamping t to 1
    // would give 0.
    EXPECT_FLOAT_EQ(StaticMath::QuadraticCurve(0, 1, 0, 2.0f), -4.0f);
    EXPECT_FLOAT_EQ(StaticMath::CubicCurve(0, 1, 1, 0, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(StaticMath::CubicCurve(0, 1, 1, 0, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(StaticMath::CubicCurve(0, 1, 1, 0, 1.0f), 0.0f);
}

TEST(StaticMath, VectorFormsAgreeWithTheFloatFormsPerComponent) {
    using engine::Vec3;
    const Vec3 a{0, 1, 2}, b{1, 3, -2}, c{0, -1, 4}, d{2, 2, 2}, e{-1, 0, 5};
    // Values below 0 and above 1 are included, so a vector form that clamped t would disagree.
    for (float t : {-0.5f, 0.0f, 0.3f, 1.0f, 1.5f}) {
        Vec3 q = StaticMath::QuadraticCurve(a, b, c, t);
        Vec3 k = StaticMath::CubicCurve(a, b, c, d, t);
        Vec3 l = StaticMath::Lerp(a, b, t);
        Vec3 r = StaticMath::QuarticCurve(a, b, c, d, e, t);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(q[i], StaticMath::QuadraticCurve(a[i], b[i], c[i], t));
            EXPECT_FLOAT_EQ(k[i], StaticMath::CubicCurve(a[i], b[i], c[i], d[i], t));
            EXPECT_FLOAT_EQ(l[i], a[i] + (b[i] - a[i]) * t);
            // The quartic has no float form to compare with here, so it is built as a blend by t
            // of the cubic over a..d and the cubic over b..e.
            float quartic = StaticMath::CubicCurve(a[i], b[i], c[i], d[i], t) +
                            (StaticMath::CubicCurve(b[i], c[i], d[i], e[i], t) -
                             StaticMath::CubicCurve(a[i], b[i], c[i], d[i], t)) * t;
            EXPECT_NEAR(r[i], quartic, 1e-5f);
        }
    }
    // At both ends the result must equal the end point exactly, with no tolerance.
    EXPECT_EQ(StaticMath::QuarticCurve(a, b, c, d, e, 0.0f), a);
    EXPECT_EQ(StaticMath::QuarticCurve(a, b, c, d, e, 1.0f), e);
}

}  // namespace
