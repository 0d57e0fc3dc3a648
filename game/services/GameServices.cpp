/*
 * Sets up the run's ads, attribution and analytics services and turns level events into analytics
 * reports. Make picks the implementations, Start subscribes to the events and then initialises the
 * services, and the three level handlers all end in Report. A service left null in the Set is
 * skipped wherever it would be used. Application pauses reach analytics through this class, but
 * attribution through the agent component that InitAttribution creates.
 */
#include "game/services/GameServices.h"

#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/services/AttributionAgent.h"
#include "game/services/OfflineAdMediation.h"
#include "game/services/OfflineAttribution.h"
#include "game/services/QueuedAnalytics.h"

#include <nlohmann/json.hpp>

namespace game {

// Attribution is shared rather than unique because the agent component keeps a weak pointer to it.
// With `analytics` false that service stays null.
GameServices::Set GameServices::Make(const ServiceSettings& settings, const std::filesystem::path& dataDirectory,
                                     bool analytics) {
    Set s;
    s.ads = std::make_unique<OfflineAdMediation>();
    s.attribution = std::make_shared<OfflineAttribution>();
    if (analytics)
        s.analytics = std::make_unique<QueuedAnalytics>(settings.analyticsSettings, dataDirectory / QueuedAnalytics::kQueueFolder);
    return s;
}

GameServices::GameServices(ServiceSettings settings, Set services)
    : settings_(std::move(settings)), services_(std::move(services)) {}

// The subscriptions end first (members go in reverse order), then the services stop.
GameServices::~GameServices() { subscriptions_.clear(); }

void GameServices::Start(engine::World& world) {
    // A second pass would subscribe the handlers again, and each level event would be reported
    // twice.
    if (started_) return;
    started_ = true;
    subscriptions_.push_back(GameEvents::OnLevelStarted.Connect(this, &GameServices::OnLevelStarted));
    subscriptions_.push_back(GameEvents::OnLevelFailed.Connect(this, &GameServices::OnLevelFailed));
    subscriptions_.push_back(GameEvents::OnLevelCompleted.Connect(this, &GameServices::OnLevelCompleted));
    InitAdsSdk();
    InitAttribution(world, settings_.attributionTokenAndroid);
    InitAnalytics();
}

void GameServices::OnApplicationPause(bool paused) {
    if (services_.analytics) services_.analytics->OnApplicationPause(paused);
}

void GameServices::InitAdsSdk() {
    if (!services_.ads) return;
    // The key, user id and logging level are all set before Initialize runs.
    services_.ads->SetSdkKey(settings_.adsSdkKey);
    services_.ads->SetUserId(engine::DeviceId::Get());
    services_.ads->SetVerboseLogging(true);
    services_.ads->Initialize();
}

void GameServices::InitAttribution(engine::World& world, const std::string& appToken) {
    if (!services_.attribution) return;
    AttributionConfig config(appToken, AttributionEnvironment::Production, /*allowSuppress=*/true);
    config.logLevel = AttributionLogLevel::Info;
    config.sendInBackground = true;
    engine::Object& agentObject = world.CreateObject(AttributionAgent::kObjectName);
    // Without this the agent would go away with the scene it was created in, and attribution would
    // stop hearing about pauses.
    world.KeepAcrossLoads(agentObject);
    // Attached before the service starts, so the agent can already forward a pause once it runs.
    agentObject.AddComponent<AttributionAgent>().Attach(services_.attribution);
    services_.attribution->Start(config);
}

void GameServices::InitAnalytics() {
    if (services_.analytics) services_.analytics->Initialize();
}

void GameServices::OnLevelStarted(int32_t level) {
    Report("LEVEL STARTED EVENT", ProgressionStatus::Started, "Level_start", level, std::nullopt);
}

void GameServices::OnLevelFailed(int32_t level, int32_t score) {
    Report("LEVEL FAILED EVENT", ProgressionStatus::Failed, "Level_fail", level, score);
}

void GameServices::OnLevelCompleted(int32_t level, int32_t score) {
    Report("LEVEL COMPLETED EVENT", ProgressionStatus::Completed, "Level_complete", level, score);
}

// A failure of level 3 with score 120 gives stage "Level 3" and value "120"; a level start has no
// score, so its value stays empty.
void GameServices::Report(const char* logLine, ProgressionStatus status, const char* environment, int32_t level,
                          std::optional<int32_t> score) {
    engine::Log::Info(logLine);
    const std::string stage = "Level " + std::to_string(level);
    const std::optional<std::string> value = score ? std::optional(std::to_string(*score)) : std::nullopt;
    if (services_.analytics) services_.analytics->ReportProgression(status, environment, stage, value);
    // Tracing does not depend on analytics, so a run without that service still traces its level
    // events. A missing score shortens the array to three entries instead of adding a null.
    if (engine::RunnerHooks::tracing()) {
        nlohmann::json args = {ProgressionStatusName(status), environment, stage};
        if (value) args.push_back(*value);
        engine::RunnerHooks::ReportEvent(kTraceEvent, args);
    }
}

}  // namespace game
