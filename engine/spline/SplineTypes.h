// Registration of the spline module's authored component types (Spline).
#pragma once

namespace engine {

class TypeRegistry;

void RegisterSplineTypes(TypeRegistry& registry);

}  // namespace engine
