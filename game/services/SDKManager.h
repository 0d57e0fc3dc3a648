// SDKManager: the settings of the run's outside services (ServiceSettings.h), authored in
// content/session.json. The session set-up (Session::Open) hands them to the run's
// GameServices; the component itself does nothing at run time.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/services/ServiceSettings.h"

namespace game {

class SDKManager : public engine::Component {
public:
    std::string adsSdkKey;
    std::string attributionTokenAndroid;
    std::string attributionTokenIOS;
    AnalyticsSettings analyticsSettings;

    ServiceSettings settings() const { return {adsSdkKey, attributionTokenAndroid, attributionTokenIOS, analyticsSettings}; }

    static void Describe(engine::TypeBuilder<SDKManager>& t) {
        t.Field("adsSdkKey", &SDKManager::adsSdkKey)
            .Field("attributionTokenAndroid", &SDKManager::attributionTokenAndroid)
            .Field("attributionTokenIOS", &SDKManager::attributionTokenIOS)
            .Field("analyticsSettings", &SDKManager::analyticsSettings);
    }
};

}  // namespace game
