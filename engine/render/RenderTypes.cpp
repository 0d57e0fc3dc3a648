/*
 * Binds the render component classes to the names they are registered under in a type registry
 * that the caller supplies.
 */
#include "engine/render/RenderTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/MergedBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/SkinnedBody.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"

namespace engine {

// The names are separate string literals, so renaming a class leaves its registered name
// unchanged. SkinnedBody has its own entry although it derives from MeshRenderer.
void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedBody>("SkinnedBody");
    registry.Register<MergedBody>("MergedBody");
    registry.Register<Camera>("Camera");
    registry.Register<DirectionalLight>("DirectionalLight");
    registry.Register<Atmosphere>("Atmosphere");
    registry.Register<ParticleEffect>("ParticleEffect");
    registry.Register<TextLabel>("TextLabel");
    registry.Register<WaterSurface>("WaterSurface");
}

}  // namespace engine
