// The stylised water surface: three colours that its material turns into water.
//
// Model: the water's mesh renderer on the same object draws with the "water" shading model,
// which colours each point of the surface by its distance from the camera: `shallowColor`
// close by, `deepColor` from about `deepDistance` on, `horizonColor` toward
// `horizonDistance` and beyond; small waves move the surface (when its mesh has vertices to
// move) and ripple its highlights. Setting the colour fields changes nothing by itself:
// Apply() writes them (and the wave settings) into the renderer's own material as
// "_ShallowColor", "_DeepColor", "_HorizonColor", "_DeepDistance", "_HorizonDistance",
// "_WaveHeight", "_WaveScale" and "_WaveSpeed". Apply() also runs once when the surface is
// created, so the authored colours show from the start.
// Authored fields: the names below.
//
// Not here: reflections, refraction, foam along shores.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class WaterSurface : public Component {
public:
    Color shallowColor{0.35f, 0.85f, 0.9f, 1.0f};
    Color deepColor{0.05f, 0.45f, 0.75f, 1.0f};
    Color horizonColor{0.6f, 0.85f, 1.0f, 1.0f};
    float deepDistance = 25.0f;
    float horizonDistance = 120.0f;
    float waveHeight = 0.08f;
    float waveScale = 0.35f;  // waves per world unit
    float waveSpeed = 1.0f;

    static void Describe(TypeBuilder<WaterSurface>& t) {
        t.Field("shallowColor", &WaterSurface::shallowColor)
            .Field("deepColor", &WaterSurface::deepColor)
            .Field("horizonColor", &WaterSurface::horizonColor)
            .Field("deepDistance", &WaterSurface::deepDistance)
            .Field("horizonDistance", &WaterSurface::horizonDistance)
            .Field("waveHeight", &WaterSurface::waveHeight)
            .Field("waveScale", &WaterSurface::waveScale)
            .Field("waveSpeed", &WaterSurface::waveSpeed);
    }

    void OnCreate() override { Apply(); }
    // Writes the colours into the material of the renderer on this object (with a warning
    // if there is none).
    void Apply();
};

}  // namespace engine
