#include "engine/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedBody.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/spline/SplineTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    // One line per module; each module lists its own types.
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedBody>("SkinnedBody");
    registry.Register<Camera>("Camera");
    registry.Register<DirectionalLight>("DirectionalLight");
    registry.Register<Atmosphere>("Atmosphere");
    registry.Register<ParticleEffect>("ParticleEffect");
    registry.Register<TextLabel>("TextLabel");
    registry.Register<WaterSurface>("WaterSurface");
    RegisterAnimTypes(registry);
    RegisterSplineTypes(registry);
}

}  // namespace engine
