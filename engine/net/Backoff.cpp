#include "engine/net/Backoff.h"

#include <algorithm>
#include <cmath>

namespace engine {

Backoff::Backoff(BackoffSettings settings, uint64_t seed) : settings_(settings) {
    settings_.initialSeconds = std::max(0.0, settings_.initialSeconds);
    settings_.maxSeconds = std::max(settings_.initialSeconds, settings_.maxSeconds);
    settings_.multiplier = std::max(1.0, settings_.multiplier);
    if (seed == 0) seed = (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}();
    random_.seed(seed);
}

double Backoff::Ceiling() const {
    // Stops growing once the ceiling is reached, so a long outage cannot overflow the power.
    const double grown = settings_.initialSeconds * std::pow(settings_.multiplier, std::min(failures_, 64));
    return std::min(settings_.maxSeconds, grown);
}

double Backoff::Next() {
    const double d = Ceiling();
    ++failures_;
    // 53 random bits as a fraction in [0, 1].
    const double u = double(random_() >> 11) / double((uint64_t(1) << 53) - 1);
    return d * 0.5 + d * 0.5 * u;
}

}  // namespace engine
