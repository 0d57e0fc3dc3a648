// PathManager: the registry of the path network's pieces, by the grid cells they meet in.
//
// One per scene; when created it becomes Instance() (the most recently created one wins;
// Instance() reads null once it is destroyed with its scene) and starts with empty
// `pathList` and `connections`. Pieces register on their first frame (PathPiece), after
// every creation step, so the manager exists by then; the lists only grow.
//   AddPathPiece   appends the piece to pathList and lists it under the cells of both its
//                  ends (twice under one cell when both ends fall into it);
//   SetArrowPath   records in arrowDirection, under the arrow's cell, the piece it points
//                  to now (adding or replacing; two arrows in one cell overwrite each other);
//   NearestPathPiece  the piece whose spline passes nearest to a world point (projection
//                  over the whole spline, straight-line distance); on equal distances the
//                  earlier registered piece wins; null when none is registered.
// arrowDirection is authored (entries stored with the scene) and updated at run time.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "game/core/SDictionary.h"

#include <vector>

namespace game {

class NodeArrow;
class PathPiece;

class PathManager : public engine::Component {
public:
    static PathManager* Instance();

    std::vector<engine::Handle<PathPiece>> pathList;
    SDictionary<engine::Vec3i, std::vector<engine::Handle<PathPiece>>> connections;
    SDictionary<engine::Vec3i, engine::Handle<PathPiece>> arrowDirection;  // authored

    void AddPathPiece(PathPiece& piece);
    void AddConnection(const engine::Vec3i& cell, PathPiece& piece);
    void SetArrowPath(const NodeArrow& arrow);
    PathPiece* NearestPathPiece(const engine::Vec3& point) const;

    // The pieces listed under `cell`, in registration order; empty for an unknown cell.
    std::vector<PathPiece*> PiecesAt(const engine::Vec3i& cell) const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Describe(engine::TypeBuilder<PathManager>& t) {
        t.Field("arrowDirection", &PathManager::arrowDirection);
    }
};

}  // namespace game
