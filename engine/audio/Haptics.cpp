/*
 * Filters pulse requests and hands the usable ones to a replaceable backend; the default one
 * writes them to the runner's trace. Setting a null backend brings the trace backend back.
 */
#include "engine/audio/Haptics.h"

#include "engine/runtime/RunnerHooks.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TraceHapticBackend::Pulse(float strength, float seconds) {
    if (!RunnerHooks::tracing()) return;
    // Two decimals: what a vibrator can tell apart, and a readable trace.
    auto round2 = [](float v) { return std::round(double(v) * 100.0) / 100.0; };
    RunnerHooks::ReportEvent("haptic", nlohmann::json::array({round2(strength), round2(seconds)}));
}

Haptics::Haptics(World&) : backend_(std::make_unique<TraceHapticBackend>()) {}

Haptics::~Haptics() = default;

void Haptics::SetBackend(std::unique_ptr<HapticBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<TraceHapticBackend>();
}

void Haptics::Pulse(float strength, float seconds) {
    // Non-finite values are refused before the clamps, which would let NaN through.
    if (!enabled_ || paused_ || !std::isfinite(strength) || !std::isfinite(seconds)) return;
    strength = std::clamp(strength, 0.0f, 1.0f);
    seconds = std::clamp(seconds, 0.0f, kMaxSeconds);
    // A strength of -0.2 clamps to 0 and ends here, uncounted; 3 seconds would go out as
    // kMaxSeconds.
    if (strength <= 0.0f || seconds <= 0.0f) return;
    ++pulses_;
    backend_->Pulse(strength, seconds);
}

}  // namespace engine
