/*
 * Cycles an arrow through a list of path pieces on a timer. OnStart and ChangePath run the same
 * two steps: SetPath copies the chosen handle into currentPath and reports it to PathNetwork, then
 * RotateTowardCurrentPath reads currentPath to start the turn, so that order matters. Setup has to
 * run earlier, since it supplies the index and the cell under which the report is filed.
 */
#include "game/track/NodeArrow.h"

#include "engine/anim/TweenSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/track/GridCell.h"
#include "game/track/PathNetwork.h"
#include "game/track/PathPiece.h"

#include <string>

namespace game {

void NodeArrow::Setup() {
    pathIndex = startingPathIndex;
    // Taken once, so an arrow moved later still reports under the cell it was created in.
    pos = GridCell(transform().position());
}

void NodeArrow::SetPath() {
    // Content guarantees a valid index; code that emptied the list leaves the arrow as it is.
    if (pathIndex < 0 || pathIndex >= static_cast<int32_t>(pathList.size())) return;
    currentPath = pathList[static_cast<std::size_t>(pathIndex)];
    world().Service<PathNetwork>().SetArrowPath(*this);
}

void NodeArrow::RotateTowardCurrentPath() {
    const PathPiece* piece = currentPath.Get();
    if (!piece) return;
    const engine::Vec3 toward = piece->midPoint - transform().position();
    // A zero-length vector has no direction, and normalizing it would hand NaN to the rotation.
    if (glm::length(toward) < engine::math::kEpsilon) return;
    const engine::Quat look = engine::math::LookRotation(glm::normalize(toward), engine::math::kUp);
    world().Service<engine::TweenSystem>().Rotate(object(), look, animationDuration);
}

void NodeArrow::ChangePath() {
    if (pathList.empty()) return;
    pathIndex = (pathIndex + 1) % static_cast<int32_t>(pathList.size());
    SetPath();
    RotateTowardCurrentPath();
}

void NodeArrow::Tick(float deltaSeconds) {
    timer += deltaSeconds;
    if (timer >= timeToChange) {
        // With timeToChange 2, a timer at 1.9 and a delta of 0.3 give 2.2: the path changes and
        // 0.2 is kept.
        timer -= timeToChange;
        ChangePath();
    }
}

void NodeArrow::OnStart() {
    SetPath();
    RotateTowardCurrentPath();
}

void NodeArrow::OnUpdate() { Tick(world().time().deltaTime); }

void NodeArrow::Describe(engine::TypeBuilder<NodeArrow>& t) {
    t.Field("timeToChange", &NodeArrow::timeToChange)
        .Field("pathList", &NodeArrow::pathList)
        .Field("startingPathIndex", &NodeArrow::startingPathIndex)
        .Field("animationDuration", &NodeArrow::animationDuration);
}

bool NodeArrow::CheckFields(engine::LoadContext& ctx) const {
    const auto count = static_cast<int32_t>(pathList.size());
    const bool list = engine::CheckField(ctx, count > 0, "pathList", "must list at least one path piece");
    // Skipped for an empty list, where the message would give the range as 0..-1.
    const bool index = !list || engine::CheckField(ctx, startingPathIndex >= 0 && startingPathIndex < count,
                                                   "startingPathIndex",
                                                   "must be an index into pathList (0.." +
                                                       std::to_string(count - 1) + "), got " +
                                                       std::to_string(startingPathIndex));
    const bool period = engine::CheckField(ctx, timeToChange > 0.0f, "timeToChange",
                                           "must be greater than 0 (seconds between changes), got " +
                                               std::to_string(timeToChange));
    const bool turn = engine::CheckField(ctx, animationDuration >= 0.0f, "animationDuration",
                                         "must be at least 0 (seconds), got " + std::to_string(animationDuration));
    // The results are joined only here, after the checks have run, so a bad period doesn't hide a
    // bad turn time.
    return list && index && period && turn;
}

}  // namespace game
