// The attribution SDK's own scene component: GameServices creates it, on an object of its own
// kept for the whole run, when it starts the attribution service. It tells the service when
// the application goes to the background and comes back (attribution SDKs count sessions by
// it). It holds the service weakly: once the service is gone it does nothing.
#pragma once

#include "engine/scene/Component.h"
#include "game/services/IAttribution.h"

#include <memory>

namespace game {

class AttributionAgent : public engine::Component {
public:
    static constexpr const char* kObjectName = "AttributionAgent";

    void Attach(std::weak_ptr<IAttribution> sdk) { sdk_ = std::move(sdk); }
    void OnApplicationPause(bool paused) override {
        if (auto sdk = sdk_.lock()) sdk->OnApplicationPause(paused);
    }

private:
    std::weak_ptr<IAttribution> sdk_;
};

}  // namespace game
