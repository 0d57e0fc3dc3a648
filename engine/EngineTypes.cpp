/*
 * Fills the caller's type registry with the component types that content may name, by handing the
 * same registry to one registration function per module in turn; nothing is kept here, so the
 * registry holds the whole result.
 */
#include "engine/EngineTypes.h"

#include "engine/anim/AnimTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/fracture/FractureTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/SplineTypes.h"
#include "engine/ui/UiTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    // One line per module; each module lists its own types.
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    RegisterAnimTypes(registry);
    RegisterSplineTypes(registry);
    RegisterPhysicsTypes(registry);
    RegisterFractureTypes(registry);
    RegisterAudioTypes(registry);
}

}  // namespace engine
