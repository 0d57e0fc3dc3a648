// The attribution service as the game uses it: started once per run by SDKManager with a
// configuration, then told by its scene component (AttributionAgent) when the application
// goes to the background and comes back, which is how attribution SDKs track sessions.
//
// Calls are made on the main thread and must not block it. The app token is configuration,
// never written to a log or trace.
#pragma once

#include <cstdint>
#include <string>

namespace game {

enum class AttributionEnvironment : int32_t { Sandbox, Production };
enum class AttributionLogLevel : int32_t { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
    AttributionConfig(std::string token, AttributionEnvironment env, bool allowSuppress)
        : appToken(std::move(token)), environment(env), allowSuppressLogLevel(allowSuppress) {}

    std::string appToken;
    AttributionEnvironment environment;
    // Whether logLevel may be Suppress (silences the SDK entirely).
    bool allowSuppressLogLevel;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    // Whether events may still be sent while the application is in the background.
    bool sendInBackground = false;
};

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Start(const AttributionConfig& config) = 0;
    // From the SDK's scene component: the application lost (true) or regained the foreground.
    virtual void OnApplicationPause(bool paused) = 0;
};

}  // namespace game
