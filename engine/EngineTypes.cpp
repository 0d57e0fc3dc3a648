#include "engine/EngineTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    // One line per module; each module lists its own types.
    registry.Register<MeshRenderer>("MeshRenderer");
}

}  // namespace engine
