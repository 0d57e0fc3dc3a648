/*
 * Runs the outside services from one live component. OnCreate claims the static instance pointer,
 * makes the services and subscribes to the level events; OnStart configures and starts the
 * services; OnDestroy releases them and clears the pointer. The level handlers all go through
 * Report, which logs, passes the progression to analytics and adds a trace record when tracing is
 * on. isInstance_ marks the component that owns this shared state, so a duplicate leaves it alone.
 */
#include "game/services/SDKManager.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Log.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/KeepForWholeRun.h"
#include "game/services/AttributionAgent.h"
#include "game/services/OfflineAdMediation.h"
#include "game/services/OfflineAttribution.h"
#include "game/services/QueuedAnalytics.h"

#include <nlohmann/json.hpp>

namespace game {

namespace {
// A plain pointer, cleared when the instance is destroyed (as SaveLoadManager's).
SDKManager*& LiveSDKManager() {
    static SDKManager* instance = nullptr;
    return instance;
}

// A static inside a function is built on first use, so a factory can be set whatever order other
// static objects are initialised in.
SDKManager::ServiceFactory& Factory() {
    static SDKManager::ServiceFactory factory;
    return factory;
}
}  // namespace

SDKManager* SDKManager::Instance() { return LiveSDKManager(); }

// Read in OnCreate, so it has no effect on an instance that already has its services.
void SDKManager::SetServiceFactoryForTesting(ServiceFactory factory) { Factory() = std::move(factory); }

SDKManager::Services SDKManager::MakeDefaultServices(const SDKManager& manager) {
    Services s;
    s.ads = std::make_unique<OfflineAdMediation>();
    s.attribution = std::make_shared<OfflineAttribution>();
    s.analytics = std::make_unique<QueuedAnalytics>(manager.analyticsSettings,
                                                    engine::DataDirectory::PathOf(QueuedAnalytics::kQueueFolder));
    return s;
}

void SDKManager::OnCreate() {
    SDKManager*& instance = LiveSDKManager();
    // A duplicate leaves before isInstance_ is set, and that is what later keeps its OnStart and
    // OnDestroy from acting.
    if (instance && instance != this) {
        world().Destroy(object());
        return;
    }
    if (IsRootObject(*this)) KeepForWholeRun(*this);
    else keepAtFirstFrame_ = true;
    instance = this;
    isInstance_ = true;
    // Made before subscribing, so a level event that arrives ahead of OnStart already finds the
    // analytics, which holds it until Initialize.
    services_ = Factory() ? Factory()(*this) : MakeDefaultServices(*this);
    Listen(GameEvents::OnLevelStarted, &SDKManager::OnLevelStarted);
    Listen(GameEvents::OnLevelFailed, &SDKManager::OnLevelFailed);
    Listen(GameEvents::OnLevelCompleted, &SDKManager::OnLevelCompleted);
}

void SDKManager::OnStart() {
    // A duplicate may reach its first frame before its deferred destruction: it starts nothing.
    if (!isInstance_) return;
    if (keepAtFirstFrame_) {
        keepAtFirstFrame_ = false;
        KeepForWholeRun(*this);
    }
    InitAdsSdk();
    InitAttribution(attributionTokenAndroid);
    InitAnalytics();
}

void SDKManager::OnDestroy() {
    // Without this test, destroying a duplicate would clear the pointer to the live instance.
    if (!isInstance_) return;
    // The subscriptions end with the component (Listen); the services stop here.
    services_ = Services{};
    LiveSDKManager() = nullptr;
}

// Passes the change to analytics alone; attribution hears of it through its own agent.
void SDKManager::OnApplicationPause(bool paused) {
    if (isInstance_ && services_.analytics) services_.analytics->OnApplicationPause(paused);
}

void SDKManager::InitAdsSdk() {
    if (!services_.ads) return;
    // The settings go in before Initialize, so the service has them when it starts.
    services_.ads->SetSdkKey(adsSdkKey);
    services_.ads->SetUserId(engine::DeviceId::Get());
    services_.ads->SetVerboseLogging(true);
    services_.ads->Initialize();
}

void SDKManager::InitAttribution(const std::string& appToken) {
    if (!services_.attribution) return;
    AttributionConfig config(appToken, AttributionEnvironment::Production, /*allowSuppress=*/true);
    config.logLevel = AttributionLogLevel::Info;
    config.sendInBackground = true;
    engine::Object& agentObject = world().CreateObject(AttributionAgent::kObjectName);
    // The agent sits on its own object, so it must be kept separately; otherwise a scene load
    // would remove it and attribution would hear of no further pauses.
    world().KeepAcrossLoads(agentObject);
    // Attached before Start, and held weakly: services_ stays the owner, and releasing it in
    // OnDestroy is not held up by the agent.
    agentObject.AddComponent<AttributionAgent>().Attach(services_.attribution);
    services_.attribution->Start(config);
}

void SDKManager::InitAnalytics() {
    if (services_.analytics) services_.analytics->Initialize();
}

void SDKManager::OnLevelStarted(int32_t level) {
    Report("LEVEL STARTED EVENT", ProgressionStatus::Started, "Level_start", level, std::nullopt);
}

void SDKManager::OnLevelFailed(int32_t level, int32_t score) {
    Report("LEVEL FAILED EVENT", ProgressionStatus::Failed, "Level_fail", level, score);
}

void SDKManager::OnLevelCompleted(int32_t level, int32_t score) {
    Report("LEVEL COMPLETED EVENT", ProgressionStatus::Completed, "Level_complete", level, score);
}

void SDKManager::Report(const char* logLine, ProgressionStatus status, const char* environment, int32_t level,
                        std::optional<int32_t> score) {
    engine::Log::Info(logLine);
    const std::string stage = "Level " + std::to_string(level);
    // A score of 0 is still a score and becomes "0"; only a missing one, as for a started level,
    // leaves the value out.
    const std::optional<std::string> value = score ? std::optional(std::to_string(*score)) : std::nullopt;
    // Stage and value are passed as views of these local strings, so an implementation must copy
    // what it keeps beyond the call.
    if (services_.analytics) services_.analytics->ReportProgression(status, environment, stage, value);
    if (engine::RunnerHooks::tracing()) {
        // Three strings in braces form a JSON array, to which the score is added if present:
        // failing level 3 with score 0 gives ["failed","Level_fail","Level 3","0"].
        nlohmann::json args = {ProgressionStatusName(status), environment, stage};
        if (value) args.push_back(*value);
        engine::RunnerHooks::ReportEvent(kTraceEvent, args);
    }
}

}  // namespace game
