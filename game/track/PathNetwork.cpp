/*
 * Keeps handles to the pieces of the open network and answers lookups by cell or by distance.
 * owner_ is the switch: Open sets it and clears what was there, and AddPathPiece and SetArrowPath
 * do nothing while it is null. Handles of destroyed pieces stay listed until the next Open or
 * Close, so both lookups resolve each handle and skip those that give null.
 */
#include "game/track/PathNetwork.h"

#include "game/track/NodeArrow.h"
#include "game/track/PathManager.h"
#include "game/track/PathPiece.h"

#include <limits>

namespace game {

void PathNetwork::Open(const PathManager& owner) {
    owner_ = &owner;
    pathList.clear();
    connections.Clear();
    arrowDirection = owner.arrowDirection;
}

void PathNetwork::Close(const PathManager& owner) {
    // If a second manager opens before the first is destroyed, the first one's late Close must not
    // empty the second's network.
    if (owner_ != &owner) return;
    owner_ = nullptr;
    pathList.clear();
    connections.Clear();
    arrowDirection.Clear();
}

void PathNetwork::AddPathPiece(PathPiece& piece) {
    if (!isOpen()) return;
    pathList.emplace_back(&piece);
    AddConnection(piece.start, piece);
    AddConnection(piece.end, piece);
}

void PathNetwork::AddConnection(const engine::Vec3i& cell, PathPiece& piece) {
    connections[cell].emplace_back(&piece);
}

void PathNetwork::SetArrowPath(const NodeArrow& arrow) {
    if (isOpen()) arrowDirection[arrow.pos] = arrow.currentPath;
}

PathPiece* PathNetwork::NearestPathPiece(const engine::Vec3& point) const {
    PathPiece* best = nullptr;
    // Infinity lets the first usable spline win, whatever its finite distance.
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& handle : pathList) {
        PathPiece* piece = handle.Get();
        const engine::Spline* spline = piece ? piece->spline.Get() : nullptr;
        if (!spline) continue;
        const float d = engine::math::Distance(point, spline->ProjectSample(point).position);
        if (d < bestDistance) {
            best = piece;
            bestDistance = d;
        }
    }
    return best;
}

std::vector<PathPiece*> PathNetwork::PiecesAt(const engine::Vec3i& cell) const {
    std::vector<PathPiece*> out;
    if (const auto* list = connections.Find(cell))
        for (const auto& h : *list)
            if (PathPiece* p = h.Get()) out.push_back(p);
    return out;
}

}  // namespace game
