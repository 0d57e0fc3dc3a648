/*
 * Adds the spline component to the caller's type registry.
 */
#include "engine/spline/SplineTypes.h"

#include "engine/spline/Spline.h"

namespace engine {

// The string stays fixed if the class is renamed.
void RegisterSplineTypes(TypeRegistry& registry) { registry.Register<Spline>("Spline"); }

}  // namespace engine
