// Pure maths helpers of the game: remapping between ranges and Bézier curves.
//
// Interpolation here is a + (b - a) * t, evaluated in exactly that form, component by
// component for vectors; t is never clamped, so values outside 0..1 extrapolate.
#pragma once

#include "engine/math/Math.h"

namespace game {

class StaticMath {
public:
    StaticMath() = delete;

    // Maps `value` from the range from1..to1 onto from2..to2, unclamped. from1 == to1 divides
    // by zero (an infinity or NaN result), as the formula does.
    static float Remap(float value, float from1, float to1, float from2, float to2);
    // Remap, then bounded: below from2 gives from2, otherwise above to2 gives to2. The lower
    // bound is tested first, so callers must pass from2 <= to2 for a true clamp.
    static float RemapClamped(float value, float from1, float to1, float from2, float to2);

    static engine::Vec3 Lerp(const engine::Vec3& a, const engine::Vec3& b, float t);

    // Quadratic Bézier through control points a, b, c.
    static float QuadraticCurve(float a, float b, float c, float t);
    static engine::Vec3 QuadraticCurve(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c, float t);
    // Cubic Bézier: the lerp of the quadratic curves (a, b, c) and (b, c, d).
    static float CubicCurve(float a, float b, float c, float d, float t);
    static engine::Vec3 CubicCurve(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c,
                                   const engine::Vec3& d, float t);
    // Quartic Bézier: the lerp of the cubic curves (a, b, c, d) and (b, c, d, e).
    static engine::Vec3 QuarticCurve(const engine::Vec3& a, const engine::Vec3& b, const engine::Vec3& c,
                                     const engine::Vec3& d, const engine::Vec3& e, float t);

private:
    static float Lerp(float a, float b, float t);
};

}  // namespace game
