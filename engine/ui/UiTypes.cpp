/*
 * Registers the overlay component types and the operations that buttons can call by name.
 */
#include "engine/ui/UiTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiMethods.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace engine {

void RegisterUiTypes(TypeRegistry& registry) {
    registry.Register<Canvas>("Canvas");
    registry.Register<UiRect>("UiRect");
    registry.Register<UiImage>("UiImage");
    registry.Register<UiText>("UiText");
    registry.Register<UiButton>("UiButton");
    // This has to run before content loads, because a binding to an unregistered name fails to
    // load. The two strings are joined into the key content uses: "Canvas" and "Show" become
    // "Canvas.Show".
    UiMethods& methods = UiMethods::Global();
    methods.Register<Canvas>("Canvas", "Show", &Canvas::Show);
    methods.Register<Canvas>("Canvas", "Hide", &Canvas::Hide);
    methods.Register<ParticleEffect>("ParticleEffect", "Play", &ParticleEffect::Play);
    methods.Register<ParticleEffect>("ParticleEffect", "Stop", &ParticleEffect::Stop);
}

}  // namespace engine
