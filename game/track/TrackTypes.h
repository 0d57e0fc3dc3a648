// Registration of the track's component types (see game/GameTypes.h).
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

// Registers SplinesManager, PathSegment, PathDeck and the path network (PathManager,
// PathPiece, NodeArrow), and adds the "segments" and "network" sections of the runner's state.
void RegisterTrackTypes(engine::TypeRegistry& registry);

}  // namespace game
