// PathNetwork: the path network's pieces, by the grid cells they meet in. One per world
// (world().Service<PathNetwork>()); the network's PathManager opens it.
//
// The PathManager on the network's root opens it when created (the most recently opened one
// counts; closing by another does nothing): empty `pathList` and `connections`, and the
// PathManager's authored `arrowDirection`. Pieces register on their first frame (PathPiece),
// after every creation step, so the network is open by then; the lists only grow.
//   AddPathPiece   appends the piece to pathList and lists it under the cells of both its
//                  ends (twice under one cell when both ends fall into it);
//   SetArrowPath   records in arrowDirection, under the arrow's cell, the piece it points
//                  to now (adding or replacing; two arrows in one cell overwrite each other);
//   NearestPathPiece  the piece whose spline passes nearest to a world point (projection
//                  over the whole spline, straight-line distance); on equal distances the
//                  earlier registered piece wins; null when none is registered.
// A closed network (no PathManager, or its level gone) registers nothing and holds nothing.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"
#include "game/core/SDictionary.h"

#include <vector>

namespace game {

class NodeArrow;
class PathManager;
class PathPiece;

class PathNetwork : public engine::WorldService {
public:
    explicit PathNetwork(engine::World&) {}

    void Open(const PathManager& owner);
    void Close(const PathManager& owner);
    bool isOpen() const { return owner_ != nullptr; }

    std::vector<engine::Handle<PathPiece>> pathList;
    SDictionary<engine::Vec3i, std::vector<engine::Handle<PathPiece>>> connections;
    SDictionary<engine::Vec3i, engine::Handle<PathPiece>> arrowDirection;

    void AddPathPiece(PathPiece& piece);
    void AddConnection(const engine::Vec3i& cell, PathPiece& piece);
    void SetArrowPath(const NodeArrow& arrow);
    PathPiece* NearestPathPiece(const engine::Vec3& point) const;

    // The pieces listed under `cell`, in registration order; empty for an unknown cell.
    std::vector<PathPiece*> PiecesAt(const engine::Vec3i& cell) const;

private:
    const PathManager* owner_ = nullptr;  // cleared by its Close, from its OnDestroy
};

}  // namespace game
