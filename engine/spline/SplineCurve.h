// The geometric curve of a spline: centripetal Catmull-Rom through a list of points.
//
// Model: one cubic segment between each pair of neighbouring points, parameter u from 0 at
// the first point to segmentCount() at the last (u = i exactly at point i). Centripetal
// parametrisation (alpha 0.5) keeps the curve free of cusps and self-loops where points are
// unevenly spaced. The missing neighbour at each end is the mirror image of the next point
// through the end point, so the curve starts exactly at the first point heading toward the
// second and ends exactly at the last. Repeated points are allowed (the segment between them
// shrinks to a point). Works in whatever space the points are given in.
//
// Not here: arc length, world space, rotations (Spline.h), closed loops.
#pragma once

#include "engine/math/Math.h"

#include <cstddef>
#include <vector>

namespace engine {

class SplineCurve {
public:
    void SetPoints(const std::vector<Vec3>& points);

    // Number of cubic segments: points - 1, or 0 with fewer than two points.
    std::size_t segmentCount() const { return segments_.size(); }
    // u is clamped to 0..segmentCount(). With one point every u gives it; with none, zero.
    Vec3 Position(double u) const;
    // d Position / du (zero with fewer than two points).
    Vec3 Derivative(double u) const;

private:
    // p(s) = a + s (b + s (c + s d)), s in 0..1 across the segment; `end` = p(1) exactly.
    struct Segment { Vec3 a, b, c, d, end; };
    const Segment* Locate(double u, float& s) const;

    std::vector<Segment> segments_;
    Vec3 single_{0.0f};
};

}  // namespace engine
