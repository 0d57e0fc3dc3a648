/*
 * Copies the component's water settings into the material of the mesh renderer on the same object,
 * where the shading reads them by name.
 */
#include "engine/render/WaterSurface.h"

#include "engine/platform/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"

namespace engine {

void WaterSurface::Apply() {
    MeshRenderer* r = GetComponent<MeshRenderer>();
    // Without a renderer the settings stay in the fields, so a later call can still write them.
    if (!r) {
        Log::Warn("water surface on '" + object().Path() + "' has no mesh renderer to colour");
        return;
    }
    Material& m = r->material();
    // Set here as well, so the renderer need not be authored with water shading.
    m.shading = Shading::water;
    m.color = shallowColor;
    m.colors["_ShallowColor"] = shallowColor;
    m.colors["_DeepColor"] = deepColor;
    m.colors["_HorizonColor"] = horizonColor;
    m.floats["_DeepDistance"] = deepDistance;
    m.floats["_HorizonDistance"] = horizonDistance;
    m.floats["_WaveHeight"] = waveHeight;
    m.floats["_WaveScale"] = waveScale;
    m.floats["_WaveSpeed"] = waveSpeed;
}

}  // namespace engine
