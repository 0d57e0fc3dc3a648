// The analytics service as the game uses it: started once per run by SDKManager, then given
// one progression event per level start, failure and completion.
//
// Calls are made on the main thread and must be cheap: an implementation queues what it is
// given and sends it elsewhere (QueuedAnalytics: a durable queue and an uploader thread).
// Events reported before Initialize are kept and go out after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class ProgressionStatus : int32_t { Started, Failed, Completed };

// "started", "failed", "completed".
const char* ProgressionStatusName(ProgressionStatus status);

class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    // Starts the service with its own settings.
    virtual void Initialize() = 0;
    // `environment` and `stage` name where in the game the progression happened ("Level_fail",
    // "Level 3"); `value` is an optional score text.
    virtual void ReportProgression(ProgressionStatus status, std::string_view environment, std::string_view stage,
                                   std::optional<std::string_view> value = std::nullopt) = 0;
    // The application lost (true) or regained the foreground: a moment to get events out.
    virtual void OnApplicationPause(bool /*paused*/) {}
};

}  // namespace game
