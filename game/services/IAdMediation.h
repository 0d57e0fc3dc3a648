// The ad-mediation service as the game uses it: configured and started once per run by
// SDKManager, which is the only caller.
//
// An implementation wraps one vendor's SDK (docs/services.md says how one is plugged in) or,
// in a build without an ad network, records the calls (OfflineAdMediation). Calls are made on
// the main thread in the order SDKManager gives; none of them may block it. Failures are the
// implementation's own business: nothing is reported back. The key is configuration, never
// written to a log or trace.
#pragma once

#include <string>

namespace game {

class IAdMediation {
public:
    virtual ~IAdMediation() = default;
    virtual void SetSdkKey(const std::string& key) = 0;
    // The id ads and revenue are attributed to: the game's device id.
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetVerboseLogging(bool on) = 0;
    // Starts the SDK without ad-unit identifiers (ad units are loaded by their own calls).
    virtual void Initialize() = 0;
};

}  // namespace game
