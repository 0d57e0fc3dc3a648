// PathSegment: one stretch of the path — a spline with a deck that cracks a little with every
// throw the player ends on it and collapses when its hit points are gone.
//
// Creation (before any first frame of its load): hp = the design's pathSegmentHp; collects
// `shatters` (every fracture component on its object and active descendants, hierarchy
// order), `spline` (on its own object) and `enemiesOverPath` (every enemy among its active
// descendants, hierarchy order: enemies are placed on a segment as its children).
// Shattering (ShatterSegment): each fracture component makes fragment objects of its deck
// piece and the intact piece stops drawing; the fragments of all pieces are put in one list,
// shuffled with the engine's global random generator (one Random::Value per fragment, a
// stable sort by value), and each gets a box collider fitted to its mesh and a kinematic
// rigid body. The fragments of one segment never collide with each other (a collision group
// on the segment). When: the first segment (index 0 of the SplinesManager, or a segment
// outside one) shatters on its first frame, cutting its pieces then if they are not cut
// yet; every later one waits for the one before it to have shattered, then cuts its pieces
// a step a frame (MeshFracture::BakeStep) and shatters, so a level's cuts are spread over
// its first seconds in segment order, and the random draws come in the order they always
// did. A hit or reset on a segment not yet shattered shatters it at once. The cuts are kept
// with the level's baked content: a level played again cuts nothing. Batches: with N fragments and H = pathSegmentHp > 0, amountToShatter = N / H
// and batch k (1..H) is list positions [amountToShatter × (k − 1), amountToShatter × k); the
// last N − H × amountToShatter fragments never crack and only fall at the collapse.
// Invariant: hp + shatterCounter = pathSegmentHp.
// ScaleShatter: one hit point less and batch `shatterCounter` shrinks (local x and z by 0.2
// over 0.1 s, in-out sine), opening cracks; the last hit point also turns every fragment
// dynamic (they fall into the water and are destroyed 2 s later), raises
// OnPathSegmentCollapse and throws every enemy on the segment up as a ragdoll
// (HandlePathCollapsed), all before the call returns. A hit on a collapsed segment (or with a
// non-positive design value) does nothing.
// ResetShatter: full hit points, every fragment back to scale 1 at once; the order, the
// colliders and the bodies stay, so later hits crack the same batches again. Only ever
// applied to a segment that has not collapsed.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/scene/Sequence.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"

#include <cstdint>
#include <vector>

namespace game {

class EnemyController;

class PathSegment final : public engine::Component {
public:
    std::vector<engine::Handle<engine::MeshFracture>> shatters;
    engine::Handle<engine::Spline> spline;
    int32_t hp = 0;
    int32_t amountToShatter = 0;
    int32_t shatterCounter = 0;
    bool pathCollapsed = false;
    std::vector<engine::ObjectHandle> fragments;
    std::vector<engine::Handle<EnemyController>> enemiesOverPath;

    // Tuning of the visible part of a hit.
    static constexpr float kCrackShrink = 0.2f;        // local x and z scale lost per crack
    static constexpr float kCrackDuration = 0.1f;      // seconds
    static constexpr float kFragmentLifetime = 2.0f;   // seconds from the collapse to removal

    engine::Spline* GetSpline() const { return spline.Get(); }
    void ScaleShatter();
    void ResetShatter();
    // Whether the deck has been broken into its fragments (see the header comment).
    bool shattered() const { return shattered_; }

    void OnCreate() override;
    void OnStart() override;

    static void Describe(engine::TypeBuilder<PathSegment>&) {}

private:
    void ShatterSegment();
    engine::Sequence ShatterInTurn(engine::Handle<PathSegment> previous);
    engine::Sequence ScaleShatterCo();

    bool shattered_ = false;
};

}  // namespace game
