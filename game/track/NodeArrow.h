// NodeArrow: a direction arrow standing at a junction of the path network, turning every few
// seconds to point at the next piece leaving it.
//
// At creation (Setup) it takes startingPathIndex as its index and the grid cell of its world
// position as `pos`. On its first frame it points at pathList[pathIndex] (SetPath, which also
// tells the world's PathNetwork) and starts turning toward it. Every frame `timer` gathers
// the scaled delta; when it reaches timeToChange it gives back timeToChange (once: at most
// one change per frame, the rest carries over, so changes keep an average period of
// timeToChange) and the arrow moves on to the next piece, wrapping at the end of the list
// (three pieces from index 1: 1, 2, 0, 1, ...). It runs from creation, not from the level
// start.
// Turning: the target rotation looks from the arrow toward the piece's midPoint with world
// up as up; a rotation tween of animationDuration seconds with the default easing goes
// there, a new one at every change (the newest wins over one still running). A piece at the
// arrow's own position, or one that has been destroyed, is not turned toward.
// Content checks: pathList not empty, startingPathIndex within it, timeToChange > 0,
// animationDuration >= 0.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace game {

class PathPiece;

class NodeArrow : public engine::Component {
public:
    float timeToChange = 2.0f;                         // authored: scaled seconds between changes
    std::vector<engine::Handle<PathPiece>> pathList;   // authored: the pieces, in order
    int32_t startingPathIndex = 0;                     // authored
    float animationDuration = 1.0f;                    // authored: seconds of each turn
    engine::Vec3i pos{0};
    engine::Handle<PathPiece> currentPath;
    float timer = 0.0f;
    int32_t pathIndex = 0;

    void Setup();
    void SetPath();
    void RotateTowardCurrentPath();
    void ChangePath();
    // Adds `deltaSeconds` to the timer and changes the path at most once.
    void Tick(float deltaSeconds);

    void OnCreate() override { Setup(); }
    void OnStart() override;
    void OnUpdate() override;

    static void Describe(engine::TypeBuilder<NodeArrow>& t);
    // The content checks listed above, after the fields are loaded (TypeRegistry.h).
    bool CheckFields(engine::LoadContext& ctx) const;
};

}  // namespace game
