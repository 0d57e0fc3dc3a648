// Registration of the overlay module's authored component types (canvas, rect, image,
// text, button) and of the engine's own button operations ("Canvas.Show", "Canvas.Hide",
// "ParticleEffect.Play", "ParticleEffect.Stop").
#pragma once

namespace engine {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
