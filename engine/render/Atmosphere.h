// Scene-wide lighting environment: ambient light, the sky gradient and distance fog.
//
// Model: the first active, enabled Atmosphere in the scene applies; without one the defaults
// below apply. The sky is a vertical gradient seen behind everything: `skyTopColor` straight
// up, `skyHorizonColor` at the horizon, `skyBottomColor` straight down. Ambient light is
// hemispheric: `ambientColor` on surfaces facing up fading to `groundAmbientColor` on those
// facing down. Fog blends every lit surface toward `fogColor` linearly between `fogStart` and
// `fogEnd` (world units from the camera) when `fog` is on.
// Authored fields: the names below.
//
// Not here: sky boxes, height fog, tone mapping.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class Atmosphere : public Component {
public:
    Color ambientColor{0.42f, 0.45f, 0.52f, 1.0f};
    Color groundAmbientColor{0.24f, 0.23f, 0.22f, 1.0f};
    Color skyTopColor{0.32f, 0.58f, 0.92f, 1.0f};
    Color skyHorizonColor{0.78f, 0.89f, 0.98f, 1.0f};
    Color skyBottomColor{0.55f, 0.7f, 0.85f, 1.0f};
    bool fog = true;
    Color fogColor{0.78f, 0.89f, 0.98f, 1.0f};
    float fogStart = 40.0f;
    float fogEnd = 160.0f;

    static void Describe(TypeBuilder<Atmosphere>& t) {
        t.Field("ambientColor", &Atmosphere::ambientColor)
            .Field("groundAmbientColor", &Atmosphere::groundAmbientColor)
            .Field("skyTopColor", &Atmosphere::skyTopColor)
            .Field("skyHorizonColor", &Atmosphere::skyHorizonColor)
            .Field("skyBottomColor", &Atmosphere::skyBottomColor)
            .Field("fog", &Atmosphere::fog)
            .Field("fogColor", &Atmosphere::fogColor)
            .Field("fogStart", &Atmosphere::fogStart)
            .Field("fogEnd", &Atmosphere::fogEnd);
    }
};

}  // namespace engine
