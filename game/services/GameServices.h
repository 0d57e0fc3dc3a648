// GameServices: the game's only contact with outside services. It holds the run's
// ad-mediation, attribution and analytics services and turns the level-lifecycle events of
// the bus into analytics progression reports. The session (Session.h) owns the one of a run.
//
// Start() (called once, when the session opens, before the scene loads) subscribes, in this
// order, to OnLevelStarted, OnLevelFailed and OnLevelCompleted, then calls InitAdsSdk,
// InitAttribution(attributionTokenAndroid) and InitAnalytics, in that order. Starting
// attribution creates a root object AttributionAgent (kept across scene loads) whose
// component forwards application pauses to the attribution service. Destruction (the end of
// the run) ends the subscriptions and stops the services: the analytics uploader gets a
// short, bounded grace (QueuedAnalytics.h).
//
// Each handler writes one log line ("LEVEL STARTED EVENT", "LEVEL FAILED EVENT", "LEVEL
// COMPLETED EVENT") and reports a progression: status, environment "Level_start" /
// "Level_fail" / "Level_complete", stage "Level {level}" with the level exactly as the event
// carries it, and for failed and completed the score as decimal text. Each report is also
// traced for `sim --trace` as "AnalyticsProgression" with those texts.
//
// The services a build uses (Make): OfflineAdMediation and OfflineAttribution (no vendor is
// linked) and QueuedAnalytics, or no analytics at all for a tool's runs (`solve`, which forks
// and whose runs are no player's). A run may be given others (SessionOptions::makeServices).
#pragma once

#include "engine/scene/Connection.h"
#include "game/services/IAdMediation.h"
#include "game/services/IAnalytics.h"
#include "game/services/IAttribution.h"
#include "game/services/ServiceSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {
class World;
}

namespace game {

class GameServices {
public:
    static constexpr const char* kTraceEvent = "AnalyticsProgression";

    struct Set {
        std::unique_ptr<IAdMediation> ads;
        std::shared_ptr<IAttribution> attribution;  // shared with its scene component
        std::unique_ptr<IAnalytics> analytics;      // may be null: nothing is reported
    };
    using Factory = std::function<Set(const ServiceSettings&)>;

    // The build's own services; the analytics queue lives in `dataDirectory`. Without
    // `analytics`, there are none (reports are still logged and traced).
    static Set Make(const ServiceSettings& settings, const std::filesystem::path& dataDirectory, bool analytics = true);

    GameServices(ServiceSettings settings, Set services);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    // Subscribes and starts the services (see the header comment); once.
    void Start(engine::World& world);
    void OnApplicationPause(bool paused);

    void OnLevelStarted(int32_t level);
    void OnLevelFailed(int32_t level, int32_t score);
    void OnLevelCompleted(int32_t level, int32_t score);

    const ServiceSettings& settings() const { return settings_; }
    IAdMediation* ads() const { return services_.ads.get(); }
    IAttribution* attribution() const { return services_.attribution.get(); }
    IAnalytics* analytics() const { return services_.analytics.get(); }

private:
    void InitAdsSdk();
    void InitAttribution(engine::World& world, const std::string& appToken);
    void InitAnalytics();
    void Report(const char* logLine, ProgressionStatus status, const char* environment, int32_t level,
                std::optional<int32_t> score);

    ServiceSettings settings_;
    Set services_;
    std::vector<engine::Connection> subscriptions_;
    bool started_ = false;
};

}  // namespace game
