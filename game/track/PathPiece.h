// PathPiece: one spline of the path network, meeting other pieces at the grid cells of its
// two ends.
//
// At creation (Setup) it measures its spline: `length` over the whole curve, `start` and
// `end` the grid cells (GridCell.h) of its first and last control points in world space,
// `midPoint` the world point halfway along its length (what arrows point at). On its first
// frame it registers with the world's PathNetwork. The piece is scenery: the player runs
// on the path segments, not on the network.
// Turn90 is the level designer's quarter turn: one unit along the piece's own forward axis,
// then +90° about its own up axis (four of them bring a piece back where it was). It does
// not measure the piece again; pieces are measured when they are created.
// Without a spline the piece measures as zero length at its own position's cell.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"

namespace game {

class PathPiece : public engine::Component {
public:
    engine::Handle<engine::Spline> spline;  // authored
    float length = 0.0f;
    engine::Vec3i start{0};
    engine::Vec3i end{0};
    engine::Vec3 midPoint{0.0f};

    void Setup();
    void Turn90();

    void OnCreate() override { Setup(); }
    void OnStart() override;

    static void Describe(engine::TypeBuilder<PathPiece>& t) { t.Field("spline", &PathPiece::spline); }
};

}  // namespace game
