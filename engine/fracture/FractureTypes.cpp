/*
 * Registers MeshFracture in the caller's registry, under the name content uses.
 */
#include "engine/fracture/FractureTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/fracture/MeshFracture.h"

namespace engine {

void RegisterFractureTypes(TypeRegistry& registry) { registry.Register<MeshFracture>("MeshFracture"); }

}  // namespace engine
