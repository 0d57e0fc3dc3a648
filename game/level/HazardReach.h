// HazardReach: the space a hazard's hurt boxes sweep through over their whole motion.
//
// For each hurt box (a Hurtbox with a BoxCollider) on a HazardController's object or below
// it, the box's world-space bounds at kSamples phases of the motion that carries it: the
// Mover whose target it is or lies under (its poses around the captured centre, MoverPreview's
// poses), and the Rotater turning it or an ancestor (angles along its curve), both nested
// as the saw's blade is. A hurt box that nothing moves has its one pose. The union of these
// bounds is the hazard's reach: it over-covers the swept volume (bounds of turned boxes, and
// between samples), never under-covers it by more than a sample's step.
// What the reach is for: the player's knock-back leaves him outside it (PlayerController),
// and the content check (validate, generate-levels --verify) refuses a level whose hazard
// reaches a base, the start of a segment, or leaves no room for that knock-back.
// Bounds are taken from the poses as they stand: call it once the movers have run their
// first frame (their centres are captured), as the level's first frames leave them.
//
// Not here: exact swept shapes, hazards moved by an animator (no shipped hazard is).
#pragma once

#include "engine/math/Math.h"

#include <vector>

namespace engine {
class BoxCollider;
class Spline;
}  // namespace engine

namespace game {

class HazardController;

struct Bounds3 {
    engine::Vec3 lo{0.0f}, hi{0.0f};
    bool Overlaps(const Bounds3& o) const {
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y && lo.z < o.hi.z && o.lo.z < hi.z;
    }
    static Bounds3 Around(const engine::Vec3& centre, const engine::Vec3& half) { return {centre - half, centre + half}; }
};

class HazardReach {
public:
    static constexpr int kSamples = 48;

    // The bounds of every hurt box of `hazard` at every sampled phase.
    static std::vector<Bounds3> Of(HazardController& hazard);
    // Whether `box` touches any of `reach`.
    static bool Touches(const std::vector<Bounds3>& reach, const Bounds3& box);
    // The world bounds of `box` posed by `world` (its object's world matrix).
    static Bounds3 BoundsOf(const engine::BoxCollider& box, const engine::Mat4& world);
    // How far back along `spline` from `percent` a body (bounds relative to its root) must be
    // set down for it to touch none of `reaches`: at least `least`, then in steps of kStep.
    // Negative when no point back to the spline's start is clear.
    static constexpr double kStep = 0.1;
    static double ClearDistanceBack(const engine::Spline& spline, double percent, const Bounds3& body,
                                    const std::vector<const std::vector<Bounds3>*>& reaches, double least);
    // `body` (bounds relative to a root at the origin) with the root at `at`.
    static Bounds3 Moved(const Bounds3& body, const engine::Vec3& at) { return {body.lo + at, body.hi + at}; }
};

}  // namespace game
