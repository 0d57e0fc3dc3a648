/*
 * Registers Animator in the given registry under the name "Animator".
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"

namespace engine {

void RegisterAnimTypes(TypeRegistry& registry) { registry.Register<Animator>("Animator"); }

}  // namespace engine
