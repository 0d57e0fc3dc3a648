/*
 * Checks the easing functions, which map a tween's progress in 0..1 to an eased fraction. Exact
 * comparisons guard the two ends, so that a finished tween lands on its target without rounding
 * error, while the points in between are compared with hand-computed values, by symmetry, or by
 * overshoot.
 */
#include "engine/anim/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Written out by hand: a curve missing from this list escapes the end-point test.
constexpr Ease kAll[] = {Ease::Linear,   Ease::InSine,    Ease::OutSine,   Ease::InOutSine,
                         Ease::InQuad,   Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,
                         Ease::OutCubic, Ease::InOutCubic, Ease::InQuart, Ease::OutQuart,
                         Ease::InOutQuart, Ease::InBack,  Ease::OutBack,  Ease::InOutBack};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAll) {
        SCOPED_TRACE(std::string(EnumName(e)));
        EXPECT_EQ(ApplyEase(e, 0.0f), 0.0f);
        EXPECT_EQ(ApplyEase(e, 1.0f), 1.0f);
        EXPECT_EQ(ApplyEase(e, -0.5f), 0.0f) << "time before the start is clamped";
        EXPECT_EQ(ApplyEase(e, 1.5f), 1.0f) << "time after the end is clamped";
    }
}

TEST(Ease, KnownValues) {
    const float r = std::sqrt(0.5f);  // sin and cos of 45 degrees
    struct Case { Ease ease; float t; float expected; };
    // The in-out curves squeeze the in half into 0..0.5 and mirror it. InOutQuad at 0.75 is 1 - 2
    // * 0.25 * 0.25 = 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - r},         {Ease::OutSine, 0.5f, r},
        {Ease::InOutSine, 0.25f, 0.5f * (1.0f - r)}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},            {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},       {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},          {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},     {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InQuart, 0.5f, 0.0625f},         {Ease::OutQuart, 0.5f, 0.9375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EnumName(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(ApplyEase(c.ease, c.t), c.expected, 1e-6f);
    }
}

TEST(Ease, InOutCurvesArePointSymmetricAboutTheMiddle) {
    // Symmetry means f(t) + f(1 - t) = 1, which also covers in-out curves that have no entry among
    // the known values.
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutBack})
        for (float t : {0.1f, 0.2f, 0.35f, 0.45f}) {
            SCOPED_TRACE(std::string(EnumName(e)));
            EXPECT_NEAR(ApplyEase(e, t) + ApplyEase(e, 1.0f - t), 1.0f, 1e-5f);
        }
}

TEST(Ease, BackCurvesOvershoot) {
    // Back curves leave the 0..1 range on purpose, so the eased result must not be clamped, only
    // the time.
    EXPECT_LT(ApplyEase(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(ApplyEase(Ease::OutBack, 0.8f), 1.0f);
}

}  // namespace
