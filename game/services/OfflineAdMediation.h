// The ad mediation of a build without an ad network: it keeps the configuration it is given,
// reports success, and says so in one info line when initialised (that a key is set, never
// the key). Tests read back what was configured.
#pragma once

#include "game/services/IAdMediation.h"

#include <string>
#include <vector>

namespace game {

class OfflineAdMediation : public IAdMediation {
public:
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void SetVerboseLogging(bool on) override;
    void Initialize() override;

    const std::string& sdkKey() const { return sdkKey_; }
    const std::string& userId() const { return userId_; }
    bool verboseLogging() const { return verbose_; }
    bool initialized() const { return initialized_; }
    // The calls in the order they came: "SetSdkKey", "SetUserId", "SetVerboseLogging", "Initialize".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::string sdkKey_;
    std::string userId_;
    bool verbose_ = false;
    bool initialized_ = false;
    std::vector<std::string> calls_;
};

}  // namespace game
