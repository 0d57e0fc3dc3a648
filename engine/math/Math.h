// Maths for the engine and the game.
//
// Model: left-handed coordinates, y up, z forward, x right. Rotations are unit quaternions;
// Euler angles are in degrees and are applied z first, then x, then y (so a rotation built
// from (x, y, z) equals AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
// Angles taken and returned by this header are degrees unless a name says radians.
// Storage and the heavy lifting are GLM's; this header fixes the conventions on top of it.
//
// Not here: matrices beyond what transforms need, double precision, SIMD tuning.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec3i = glm::ivec3;
using Quat = glm::quat;  // glm stores (w, x, y, z); construct with Quat(w, x, y, z)
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// An RGBA colour with float channels, nominally 0..1 (HDR values above 1 are allowed).
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    Vec4 ToVec4() const { return {r, g, b, a}; }
};

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kRight{1, 0, 0};

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Interpolation with t clamped to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
Color Lerp(const Color& a, const Color& b, float t);
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float v);

// Steps current toward target by at most maxDelta (a negative maxDelta moves away).
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
// Rotates from toward to by at most maxDegrees; lands exactly on `to` when within reach.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

Quat AngleAxis(float degrees, const Vec3& axis);
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
// Euler angles (degrees, each in [0, 360)) that Euler() turns back into q.
Vec3 EulerAngles(const Quat& q);
// The rotation whose forward axis is `forward` and whose up axis is as close to `up` as the
// forward allows. A zero forward gives the identity; a forward parallel to up picks a
// stable right axis instead of failing.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Slerp with t clamped to 0..1, along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float t);
// Angle between two rotations, 0..180 degrees.
float Angle(const Quat& a, const Quat& b);
// Angle between two directions, 0..180 degrees; 0 when either is zero.
float Angle(const Vec3& from, const Vec3& to);
// Angle from `from` to `to` (0..180) with the sign of dot(axis, cross(from, to));
// a zero cross product counts as positive.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

inline Vec3 Forward(const Quat& q) { return q * kForward; }
inline Vec3 Right(const Quat& q) { return q * kRight; }
inline Vec3 Up(const Quat& q) { return q * kUp; }

// Normalised copy; a zero vector stays zero.
Vec3 SafeNormalize(const Vec3& v);
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// HSV in 0..1 each (hue wraps) to an opaque RGB colour.
Color HSVToRGB(float h, float s, float v);

}  // namespace math
}  // namespace engine
