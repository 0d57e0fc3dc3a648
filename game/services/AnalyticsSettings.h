// The analytics service's own settings, authored on SDKManager ("analyticsSettings" in
// content/session.json) and supplied per build like the SDK keys.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/net/HttpEndpoint.h"

#include <cstdint>

namespace game {

struct AnalyticsSettings {
    // Where batches of events are POSTed; empty: events stay queued on the device.
    engine::HttpEndpoint collector;
    // Events kept waiting at most; beyond it the oldest are dropped (and counted).
    uint32_t maxQueuedEvents = 1000;
    // Events per request at most.
    uint32_t batchSize = 50;

    static void Describe(engine::TypeBuilder<AnalyticsSettings>& t) {
        t.Field("collector", &AnalyticsSettings::collector)
            .Field("maxQueuedEvents", &AnalyticsSettings::maxQueuedEvents)
            .Field("batchSize", &AnalyticsSettings::batchSize);
    }
};

}  // namespace game
