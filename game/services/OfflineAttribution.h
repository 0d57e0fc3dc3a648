// The attribution of a build without an attribution vendor: it keeps the configuration it is
// started with and counts the pauses its scene component reports, reports success, and says
// so in one info line when started (that a token is set, never the token). Tests read back
// what was configured.
#pragma once

#include "game/services/IAttribution.h"

#include <optional>

namespace game {

class OfflineAttribution : public IAttribution {
public:
    void Start(const AttributionConfig& config) override;
    void OnApplicationPause(bool paused) override;

    // The configuration Start was given; empty before.
    const std::optional<AttributionConfig>& config() const { return config_; }
    int pauses() const { return pauses_; }
    int resumes() const { return resumes_; }

private:
    std::optional<AttributionConfig> config_;
    int pauses_ = 0;
    int resumes_ = 0;
};

}  // namespace game
