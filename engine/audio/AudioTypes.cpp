/*
 * Makes SoundBank known to the type registry under the name "SoundBank".
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/SoundBank.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) { registry.Register<SoundBank>("SoundBank"); }

}  // namespace engine
