// SDKManager: the game's only contact with outside services. It starts the ad-mediation,
// attribution and analytics services once per run and turns the level-lifecycle events of the
// bus into analytics progression reports.
//
// Lifetime: the first SDKManager created becomes Instance(), its object is kept across scene
// loads (made a root of its own on its first frame if it sits inside the scene's tree, see
// KeepForWholeRun.h), it makes its three services and subscribes, in this order, to
// OnLevelStarted, OnLevelFailed and OnLevelCompleted. A later one (the copy in a reloaded
// scene) destroys its own object and neither subscribes nor starts anything. On its first
// frame the live instance calls InitAdsSdk, InitAttribution(attributionTokenAndroid) and
// InitAnalytics, in that order. Its destruction (the end of the run) stops the services:
// the analytics uploader gets a short, bounded grace (QueuedAnalytics.h).
//
// Settings: the SDK key, the two attribution tokens and the analytics settings (collector
// address, queue bound) are authored on the component in the level scene and supplied per
// build; none has a value in code. Keys and tokens are never written to a log or trace: the
// services say only whether one is set.
//
// Each handler writes one log line ("LEVEL STARTED EVENT", "LEVEL FAILED EVENT", "LEVEL
// COMPLETED EVENT") and reports a progression: status, environment "Level_start" /
// "Level_fail" / "Level_complete", stage "Level {level}" with the level exactly as the event
// carries it, and for failed and completed the score as decimal text. Each report is also
// traced for `sim --trace` as "AnalyticsProgression" with those texts.
//
// The services a build uses: OfflineAdMediation and OfflineAttribution (no vendor is linked)
// and QueuedAnalytics. Tests may replace them (SetServiceFactoryForTesting).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/services/AnalyticsSettings.h"
#include "game/services/IAdMediation.h"
#include "game/services/IAnalytics.h"
#include "game/services/IAttribution.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace game {

class SDKManager : public engine::Component {
public:
    static constexpr const char* kTraceEvent = "AnalyticsProgression";

    struct Services {
        std::unique_ptr<IAdMediation> ads;
        std::shared_ptr<IAttribution> attribution;  // shared with its scene component
        std::unique_ptr<IAnalytics> analytics;
    };
    using ServiceFactory = std::function<Services(const SDKManager&)>;

    // Authored settings (see the header comment).
    std::string adsSdkKey;
    std::string attributionTokenAndroid;
    std::string attributionTokenIOS;  // the other mobile platform's token; not read by this build
    AnalyticsSettings analyticsSettings;

    // The live instance; null before the first one and again once it is destroyed.
    static SDKManager* Instance();
    // The services the next live instance makes; an empty factory restores the build's own.
    static void SetServiceFactoryForTesting(ServiceFactory factory);
    // The build's own services for `manager`'s settings.
    static Services MakeDefaultServices(const SDKManager& manager);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    void InitAdsSdk();
    void InitAttribution(const std::string& appToken);
    void InitAnalytics();

    void OnLevelStarted(int32_t level);
    void OnLevelFailed(int32_t level, int32_t score);
    void OnLevelCompleted(int32_t level, int32_t score);

    // The live instance's services (null on a duplicate).
    IAdMediation* ads() const { return services_.ads.get(); }
    IAttribution* attribution() const { return services_.attribution.get(); }
    IAnalytics* analytics() const { return services_.analytics.get(); }

    static void Describe(engine::TypeBuilder<SDKManager>& t) {
        t.Field("adsSdkKey", &SDKManager::adsSdkKey)
            .Field("attributionTokenAndroid", &SDKManager::attributionTokenAndroid)
            .Field("attributionTokenIOS", &SDKManager::attributionTokenIOS)
            .Field("analyticsSettings", &SDKManager::analyticsSettings);
    }

private:
    void Report(const char* logLine, ProgressionStatus status, const char* environment, int32_t level,
                std::optional<int32_t> score);

    Services services_;
    bool isInstance_ = false;
    bool keepAtFirstFrame_ = false;  // the instance sits inside the scene's tree (KeepForWholeRun.h)
};

}  // namespace game
