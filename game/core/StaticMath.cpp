/*
 * Every curve here is built by repeated interpolation: a curve is the Lerp, at the same t, of two
 * curves one degree lower over overlapping runs of its control points, down to the scalar Lerp.
 */
#include "game/core/StaticMath.h"

namespace game {

using engine::Vec3;

float StaticMath::Remap(float value, float from1, float to1, float from2, float to2) {
    // 5 in 0..10 mapped onto 20..40 gives 0.5 * 20 + 20 = 30.
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

float StaticMath::RemapClamped(float value, float from1, float to1, float from2, float to2) {
    float r = Remap(value, from1, to1, from2, to2);
    // NaN, as from 0 / 0 when value, from1 and to1 are equal, fails both comparisons and is
    // returned unchanged.
    if (r < from2) return from2;
    if (r > to2) return to2;
    return r;
}

float StaticMath::Lerp(float a, float b, float t) { return a + (b - a) * t; }

Vec3 StaticMath::Lerp(const Vec3& a, const Vec3& b, float t) {
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

// With 0, 1, 0 at t = 0.5 both inner lerps give 0.5, so the result is 0.5: b pulls the curve
// without being reached.
float StaticMath::QuadraticCurve(float a, float b, float c, float t) { return Lerp(Lerp(a, b, t), Lerp(b, c, t), t); }

Vec3 StaticMath::QuadraticCurve(const Vec3& a, const Vec3& b, const Vec3& c, float t) {
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

float StaticMath::CubicCurve(float a, float b, float c, float d, float t) {
    return Lerp(QuadraticCurve(a, b, c, t), QuadraticCurve(b, c, d, t), t);
}

Vec3 StaticMath::CubicCurve(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float t) {
    return Lerp(QuadraticCurve(a, b, c, t), QuadraticCurve(b, c, d, t), t);
}

Vec3 StaticMath::QuarticCurve(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& e, float t) {
    return Lerp(CubicCurve(a, b, c, d, t), CubicCurve(b, c, d, e, t), t);
}

}  // namespace game
