// Registers every engine component type that content files may name.
#pragma once

namespace engine {

class TypeRegistry;

// Safe to call more than once.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
