#include "game/track/NodeArrow.h"

#include "engine/anim/TweenSystem.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/track/GridCell.h"
#include "game/track/PathManager.h"
#include "game/track/PathPiece.h"

#include <string>

namespace game {

void NodeArrow::Setup() {
    pathIndex = startingPathIndex;
    pos = GridCell(transform().position());
}

void NodeArrow::SetPath() {
    // Content guarantees a valid index; code that emptied the list leaves the arrow as it is.
    if (pathIndex < 0 || pathIndex >= static_cast<int32_t>(pathList.size())) return;
    currentPath = pathList[static_cast<std::size_t>(pathIndex)];
    if (PathManager* manager = PathManager::Instance()) manager->SetArrowPath(*this);
}

void NodeArrow::RotateTowardCurrentPath() {
    const PathPiece* piece = currentPath.Get();
    if (!piece) return;
    const engine::Vec3 toward = piece->midPoint - transform().position();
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
    t.Check([](const NodeArrow& a, engine::LoadContext& ctx) {
        bool ok = true;
        if (a.pathList.empty()) {
            engine::FieldScope scope(ctx, "pathList");
            ctx.Error("must list at least one path piece");
            ok = false;
        } else if (a.startingPathIndex < 0 || a.startingPathIndex >= static_cast<int32_t>(a.pathList.size())) {
            engine::FieldScope scope(ctx, "startingPathIndex");
            ctx.Error("must be an index into pathList (0.." + std::to_string(a.pathList.size() - 1) + "), got " +
                      std::to_string(a.startingPathIndex));
            ok = false;
        }
        if (!(a.timeToChange > 0.0f)) {
            engine::FieldScope scope(ctx, "timeToChange");
            ctx.Error("must be greater than 0 (seconds between changes), got " + std::to_string(a.timeToChange));
            ok = false;
        }
        if (!(a.animationDuration >= 0.0f)) {
            engine::FieldScope scope(ctx, "animationDuration");
            ctx.Error("must be at least 0 (seconds), got " + std::to_string(a.animationDuration));
            ok = false;
        }
        return ok;
    });
}

}  // namespace game
