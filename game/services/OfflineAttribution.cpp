/*
 * Holds the attribution configuration and tallies pause and resume reports without contacting a
 * service. Start and the pause reports are independent: a report that comes before Start is still
 * counted, and a repeated Start replaces the configuration but leaves both counters as they are.
 */
#include "game/services/OfflineAttribution.h"

#include "engine/platform/Log.h"

namespace game {

namespace {

const char* Name(AttributionEnvironment e) {
    return e == AttributionEnvironment::Production ? "production" : "sandbox";
}

const char* Name(AttributionLogLevel l) {
    switch (l) {
        case AttributionLogLevel::Verbose: return "verbose";
        case AttributionLogLevel::Debug: return "debug";
        case AttributionLogLevel::Info: return "info";
        case AttributionLogLevel::Warn: return "warn";
        case AttributionLogLevel::Error: return "error";
        case AttributionLogLevel::Assert: return "assert";
        case AttributionLogLevel::Suppress: return "suppress";
    }
    // Reached when the value matches no enumerator, for example one cast from an integer, so
    // callers never get a null pointer to append.
    return "?";
}

}  // namespace

void OfflineAttribution::Start(const AttributionConfig& config) {
    config_ = config;
    // A stand-in's start is chatter for a developer, not news for a player: debug.
    engine::Log::Debug(
        std::string("attribution: no attribution vendor is linked into this build; started with the app token ") +
        (config.appToken.empty() ? "not set" : "set") + ", the " + Name(config.environment) +
        " environment, log level " + Name(config.logLevel) + ", background sending " +
        (config.sendInBackground ? "on" : "off"));
}

// Both counters are int members, so the conditional yields the member itself and the increment
// lands on it: true, true, false from zero leaves pauses_ at 2 and resumes_ at 1.
void OfflineAttribution::OnApplicationPause(bool paused) { ++(paused ? pauses_ : resumes_); }

}  // namespace game
