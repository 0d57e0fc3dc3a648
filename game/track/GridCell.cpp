#include "game/track/GridCell.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

namespace {

int32_t Round(float v) {
    if (std::isnan(v)) return 0;
    // The ends of the int32 range as floats: 2^31 is exact, the lower end is −2^31.
    constexpr float kHigh = 2147483648.0f;
    if (v >= kHigh) return std::numeric_limits<int32_t>::max();
    if (v <= -kHigh) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::nearbyint(v));  // round half to even in the default mode
}

}  // namespace

engine::Vec3i GridCell(const engine::Vec3& position) {
    return {Round(position.x), Round(position.y), Round(position.z)};
}

}  // namespace game
