/*
 * Evaluates a keyed curve as weighted cubic Bézier segments and loads such curves from JSON.
 * SetKeys clamps the weights and sorts the keys, and Evaluate relies on both: it finds the segment
 * around a time, solves for the Bézier parameter that gives this time, then computes the value at
 * that parameter. Loading gathers errors across all keys and hands them to SetKeys if none was
 * found.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// One cubic Bézier coordinate at s with control values p0..p3.
float Bezier(float p0, float p1, float p2, float p3, float s) {
    float u = 1.0f - s;
    return u * u * u * p0 + 3.0f * u * u * s * p1 + 3.0f * u * s * s * p2 + s * s * s * p3;
}
// Derivative of Bezier with respect to s, which SolveTime needs for its Newton steps.
float BezierSlope(float p0, float p1, float p2, float p3, float s) {
    float u = 1.0f - s;
    return 3.0f * (u * u * (p1 - p0) + 2.0f * u * s * (p2 - p1) + s * s * (p3 - p2));
}

// The Bézier parameter s in 0..1 whose normalised time x(s) equals x, for x(s) with control
// points 0, a, 1 - b, 1. Newton steps kept inside a shrinking bracket (bisection when a step
// leaves it), so it converges even where x(s) is flat.
float SolveTime(float a, float b, float x) {
    // With a and b in 0..1, x(s) never decreases, so the root stays between lo and hi. Starting at
    // s = x is exact when both weights are one third.
    float lo = 0.0f, hi = 1.0f, s = x;
    for (int i = 0; i < 32; ++i) {
        float err = Bezier(0.0f, a, 1.0f - b, 1.0f, s) - x;
        if (std::fabs(err) < 1e-7f) break;
        if (err > 0.0f) hi = s; else lo = s;
        float slope = BezierSlope(0.0f, a, 1.0f - b, 1.0f, s);
        // On a nearly flat stretch the division would blow up, so next is put below lo, which
        // makes the following line bisect.
        float next = slope > 1e-6f ? s - err / slope : lo - 1.0f;
        s = (next > lo && next < hi) ? next : 0.5f * (lo + hi);
    }
    return s;
}

// Weights of one third put the time control points at 0, 1/3, 2/3 and 1, where x(s) = s and no
// solving is needed.
bool IsThird(float w) { return std::fabs(w - kDefaultCurveWeight) < 1e-4f; }

}  // namespace

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Two keys at the same time get a flat slope instead of a division by zero.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    CurveKey a{t0, v0, slope, slope};
    CurveKey b{t1, v1, slope, slope};
    return AnimationCurve({a, b});
}

void AnimationCurve::SetKeys(std::vector<CurveKey> keys) {
    for (CurveKey& k : keys) {
        k.inWeight = math::Clamp01(k.inWeight);
        k.outWeight = math::Clamp01(k.outWeight);
    }
    // Stable, so keys with equal times keep their given order and form a step: the curve arrives
    // at the first one's value and leaves from the last one's.
    std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    keys_ = std::move(keys);
}

// Goes through SetKeys again, so the new key is clamped too and lands after existing keys of the
// same time.
void AnimationCurve::AddKey(const CurveKey& key) {
    std::vector<CurveKey> keys = keys_;
    keys.push_back(key);
    SetKeys(std::move(keys));
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also a NaN time
    if (time >= keys_.back().time) return keys_.back().value;
    // First key strictly after `time`; the segment is [k - 1, k], of positive length.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k1 = *it;
    const CurveKey& k0 = *(it - 1);
    float dt = k1.time - k0.time;
    float x = (time - k0.time) / dt;
    float a = k0.outWeight, b = k1.inWeight;
    float s = IsThird(a) && IsThird(b) ? x : SolveTime(a, b, x);
    // Control points lie along the tangents, at the weight's share of dt. From (0, 0) to (2, 4)
    // with tangents 2 and weights 1/3, p1 is 4/3 and p2 is 8/3; time 0.5 gives s = 0.25 and the
    // value 1.
    float p1 = k0.value + k0.outTangent * a * dt;
    float p2 = k1.value - k1.inTangent * b * dt;
    return Bezier(k0.value, p1, p2, k1.value, s);
}

bool FieldTraits<AnimationCurve>::Load(AnimationCurve& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a curve {\"keys\": [...]}, got " + JsonTypeName(j));
        return false;
    }
    // From here an error clears ok but the loop goes on, so one load can report several mistakes.
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "keys") {
            FieldScope scope(ctx, it.key());
            ctx.Error("unknown field (a curve has only \"keys\")");
            ok = false;
        }
    }
    auto keysJson = j.find("keys");
    if (keysJson == j.end()) {
        ctx.Error("curve has no \"keys\"");
        return false;
    }
    FieldScope keysScope(ctx, "keys");
    if (!keysJson->is_array()) {
        ctx.Error("expected a list of keys, got " + JsonTypeName(*keysJson));
        return false;
    }
    std::vector<CurveKey> keys;
    for (std::size_t i = 0; i < keysJson->size(); ++i) {
        FieldScope keyScope(ctx, "[" + std::to_string(i) + "]");
        const Json& kj = (*keysJson)[i];
        if (!kj.is_object()) {
            ctx.Error("expected a key {\"time\": t, \"value\": v, ...}, got " + JsonTypeName(kj));
            ok = false;
            continue;
        }
        CurveKey key;
        struct Slot { const char* name; float* field; bool required; bool weight; };
        const Slot slots[] = {
            {"time", &key.time, true, false},          {"value", &key.value, true, false},
            {"inTangent", &key.inTangent, false, false}, {"outTangent", &key.outTangent, false, false},
            {"inWeight", &key.inWeight, false, true},  {"outWeight", &key.outWeight, false, true},
        };
        for (auto f = kj.begin(); f != kj.end(); ++f) {
            FieldScope fieldScope(ctx, f.key());
            const Slot* slot = nullptr;
            for (const Slot& s : slots)
                if (f.key() == s.name) slot = &s;
            if (!slot) {
                ctx.Error("unknown field (expected time, value, inTangent, outTangent, inWeight, outWeight)");
                ok = false;
                continue;
            }
            double d;
            if (!LoadNumber(f.value(), d, ctx)) { ok = false; continue; }
            // Checked here because SetKeys would silently clamp a weight such as 1.2 to 1.
            if (slot->weight && (d < 0.0 || d > 1.0)) {
                ctx.Error("weight must be between 0 and 1, got " + f.value().dump());
                ok = false;
                continue;
            }
            *slot->field = static_cast<float>(d);
        }
        for (const Slot& s : slots)
            if (s.required && !kj.contains(s.name)) {
                ctx.Error(std::string("key has no \"") + s.name + "\"");
                ok = false;
            }
        keys.push_back(key);
    }
    // On any error v keeps its former keys; a partly read list is dropped.
    if (ok) v.SetKeys(std::move(keys));
    return ok;
}

}  // namespace engine
