// MoverPreview: the picture of a mover's sweep, for `flexfling shot --preview-movers`.
//
// For every active Mover with a target, nine ghost poses of the target's meshes, at phases
// 0, 0.125, ..., 1 of its motion, drawn in white at 20 % opacity. The poses are the ones the
// mover really takes: around its captured centre once it has run its first frame, around the
// target's present pose before that, with the rotation about the target's starting axes.
// Each ghost copies the target's visible mesh renderers (and those below it) with their pose
// relative to the target; ghosts carry nothing else (no colliders, no behaviour) and gather
// under one root object named kRootName.
// Call it when the scene is about to be drawn; the ghosts stay until the scene goes.
#pragma once

#include "engine/math/Math.h"

#include <cstddef>

namespace engine {
class World;
}

namespace game {

class MoverPreview {
public:
    static constexpr int kPoses = 9;
    static constexpr float kOpacity = 0.2f;
    static constexpr const char* kRootName = "MoverPreview";
    static inline const engine::Color kColor{1.0f, 1.0f, 1.0f, kOpacity};

    // Adds the ghosts of every mover in `world`; returns how many ghost meshes it added.
    static std::size_t AddGhosts(engine::World& world);
};

}  // namespace game
