// Animation curves: an authored float-to-float function given by keys.
//
// Model: keys sorted by time, each with a value, an in and an out tangent (slope, value per
// unit of time) and an in and an out weight. Between two keys the curve is a cubic Bézier in
// both time and value: the control points sit at `outWeight` of the interval after the left
// key along its out tangent and at `inWeight` of the interval before the right key along its
// in tangent. With both weights at 1/3 (kDefaultCurveWeight) time runs linearly and the
// segment is the plain cubic Hermite curve; other weights (0..1) stretch or shorten each
// tangent's pull and so reshape the curve. Outside the keys the curve holds the first or last
// value (a NaN time reads as before the first key); a single key gives a constant; no keys
// give 0.
// Content authors a curve as {"keys":[{"time":0,"value":0,"inTangent":0,"outTangent":1,
// "inWeight":0.333,"outWeight":0.333}, ...]}: time and value are required, tangents default
// to 0 and weights to 1/3; keys may be listed in any order.
//
// Not here: looping or mirrored extrapolation, stepped (infinite) tangents, curves of vectors.
#pragma once

#include "engine/content/TypeRegistry.h"

#include <vector>

namespace engine {

inline constexpr float kDefaultCurveWeight = 1.0f / 3.0f;

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = kDefaultCurveWeight;   // 0..1, share of the interval before this key
    float outWeight = kDefaultCurveWeight;  // 0..1, share of the interval after this key
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys) { SetKeys(std::move(keys)); }
    // A straight line from (t0, v0) to (t1, v1), held outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    const std::vector<CurveKey>& keys() const { return keys_; }
    std::size_t keyCount() const { return keys_.size(); }
    // Replaces the keys; they are sorted by time (stable) and weights clamped to 0..1.
    void SetKeys(std::vector<CurveKey> keys);
    void AddKey(const CurveKey& key);

private:
    std::vector<CurveKey> keys_;
};

template <> struct FieldTraits<AnimationCurve> {
    static bool Load(AnimationCurve& v, const Json& j, LoadContext& ctx);
    static void Copy(AnimationCurve& d, const AnimationCurve& s, const RefRemap&) { d = s; }
};

}  // namespace engine
