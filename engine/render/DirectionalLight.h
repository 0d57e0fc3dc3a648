// The sun: one directional light for the whole scene.
//
// Model: light travels along the object's forward axis with `color` × `intensity`; the first
// active, enabled light in the scene is used, and a scene without one gets a default sun
// from above and behind the camera's usual view. Shading is a plain diffuse term plus a
// highlight whose tightness is the material's smoothness; ambient light and fog come from
// the scene's Atmosphere.
// Authored fields: color, intensity.
//
// Not here: shadows, point or spot lights, several suns.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class DirectionalLight : public Component {
public:
    Color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 0.85f;

    static void Describe(TypeBuilder<DirectionalLight>& t) {
        t.Field("color", &DirectionalLight::color).Field("intensity", &DirectionalLight::intensity);
    }
};

}  // namespace engine
