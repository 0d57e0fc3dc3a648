/*
 * Keeps the path network's lookup tables. Pieces and arrows write to them from their own start and
 * update steps, and the queries resolve the stored handles, skipping pieces that no longer exist.
 */
#include "game/track/PathManager.h"

#include "game/track/NodeArrow.h"
#include "game/track/PathPiece.h"

#include <limits>

namespace game {

namespace {
engine::Handle<PathManager>& LivePathManager() {
    static engine::Handle<PathManager> instance;
    return instance;
}
}  // namespace

PathManager* PathManager::Instance() { return LivePathManager().Get(); }

void PathManager::OnCreate() {
    LivePathManager() = this;
    // These two refill as pieces register. arrowDirection is not cleared, because its authored
    // entries are loaded with the scene.
    pathList.clear();
    connections.Clear();
}

void PathManager::OnDestroy() {
    // If a newer manager has already taken the place, destroying this one must not clear it.
    if (LivePathManager() == this) LivePathManager() = nullptr;
}

void PathManager::AddPathPiece(PathPiece& piece) {
    pathList.emplace_back(&piece);
    AddConnection(piece.start, piece);
    AddConnection(piece.end, piece);
}

void PathManager::AddConnection(const engine::Vec3i& cell, PathPiece& piece) {
    connections[cell].emplace_back(&piece);
}

void PathManager::SetArrowPath(const NodeArrow& arrow) {
    arrowDirection[arrow.pos] = arrow.currentPath;
}

PathPiece* PathManager::NearestPathPiece(const engine::Vec3& point) const {
    PathPiece* best = nullptr;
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

std::vector<PathPiece*> PathManager::PiecesAt(const engine::Vec3i& cell) const {
    std::vector<PathPiece*> out;
    // A piece with both ends in this cell comes out twice, as AddPathPiece listed it twice.
    if (const auto* list = connections.Find(cell))
        for (const auto& h : *list)
            if (PathPiece* p = h.Get()) out.push_back(p);
    return out;
}

}  // namespace game
