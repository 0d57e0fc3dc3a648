/*
 * Measures a spline once at creation and registers the piece with PathNetwork on its first frame.
 * The measuring must come first, because AddPathPiece files the piece under start and end.
 */
#include "game/track/PathPiece.h"

#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "game/track/GridCell.h"
#include "engine/scene/World.h"
#include "game/track/PathNetwork.h"

namespace game {

void PathPiece::Setup() {
    const engine::Spline* s = spline.Get();
    if (!s || s->pointCount() == 0) {
        length = 0.0f;
        start = end = GridCell(transform().position());
        midPoint = transform().position();
        return;
    }
    length = static_cast<float>(s->Length());
    start = GridCell(s->GetPoint(0));
    end = GridCell(s->GetPoint(s->pointCount() - 1));
    midPoint = s->EvaluatePosition(0.5);
}

void PathPiece::OnStart() {
    world().Service<PathNetwork>().AddPathPiece(*this);
}

void PathPiece::Turn90() {
    engine::Transform& t = transform();
    // Moves before turning, so the step follows the forward axis the piece had on entry.
    t.Translate(t.forward());
    t.SetRotation(t.rotation() * engine::math::AngleAxis(90.0f, engine::math::kUp));
}

}  // namespace game
