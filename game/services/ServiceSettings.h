// The settings of the run's outside services: the ad SDK key, the two attribution tokens and
// the analytics settings (collector address, queue bound). Authored on SDKManager in
// content/session.json and supplied per build; none has a value in code. Keys and tokens are
// never written to a log or trace: the services say only whether one is set.
#pragma once

#include "game/services/AnalyticsSettings.h"

#include <string>

namespace game {

struct ServiceSettings {
    std::string adsSdkKey;
    std::string attributionTokenAndroid;
    std::string attributionTokenIOS;  // the other mobile platform's token; not read by this build
    AnalyticsSettings analyticsSettings;
};

}  // namespace game
