/*
 * Computes eased progress by switching on the easing, after pinning both ends to exact values. The
 * polynomial shapes share one power helper, which is mirrored for Out and halved and joined at 0.5
 * for InOut.
 */
#include "engine/anim/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kHalfPi = math::kPi * 0.5f;
// Overshoot of the Back curves: about 10% past the target.
constexpr float kBack = 1.70158f;
// Each InOut half is scaled by 0.5, which would halve its overshoot; the larger constant restores
// about 10%.
constexpr float kBackInOut = kBack * 1.525f;

float InPow(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}
// The In curve turned about the centre: t = 0.25 with n = 2 gives 1 - 0.75 * 0.75 = 0.4375.
float OutPow(float t, int n) { return 1.0f - InPow(1.0f - t, n); }
float InOutPow(float t, int n) {
    return t < 0.5f ? 0.5f * InPow(2.0f * t, n) : 1.0f - 0.5f * InPow(2.0f - 2.0f * t, n);
}

// Negative until t passes kBack / (kBack + 1), about 0.63, then climbs to 1.
float InBack(float t) { return t * t * ((kBack + 1.0f) * t - kBack); }

}  // namespace

float ApplyEase(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * math::kPi));
        case Ease::InQuad: return InPow(t, 2);
        case Ease::OutQuad: return OutPow(t, 2);
        case Ease::InOutQuad: return InOutPow(t, 2);
        case Ease::InCubic: return InPow(t, 3);
        case Ease::OutCubic: return OutPow(t, 3);
        case Ease::InOutCubic: return InOutPow(t, 3);
        case Ease::InQuart: return InPow(t, 4);
        case Ease::OutQuart: return OutPow(t, 4);
        case Ease::InOutQuart: return InOutPow(t, 4);
        case Ease::InBack: return InBack(t);
        case Ease::OutBack: return 1.0f - InBack(1.0f - t);
        case Ease::InOutBack: {
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * u * u * ((kBackInOut + 1.0f) * u - kBackInOut);
            // Shifts the second half to -1..0, so it leaves from 0.5 and lands on 1.
            u -= 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
    }
    return t;
}

}  // namespace engine
