#include "engine/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/SplineTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    // One line per module; each module lists its own types.
    registry.Register<MeshRenderer>("MeshRenderer");
    RegisterAnimTypes(registry);
    RegisterSplineTypes(registry);
}

}  // namespace engine
