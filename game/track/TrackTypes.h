// Registration of the track's component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers SplinesManager, PathSegment and PathDeck, and adds the "segments" section of the
// runner's state.
void RegisterTrackTypes(engine::TypeRegistry& registry);

}  // namespace game
