// Splines: a smooth path through control points, measured and walked by arc length.
//
// Model: a component holding control points in its object's local space (authored field
// "points": a list of [x, y, z]). The curve through them is a centripetal Catmull-Rom curve
// (SplineCurve.h) built in local space and carried to world space by the object's transform,
// so moving, turning or scaling the object moves the whole curve. Positions along it are
// given as `percent`: the fraction of the curve's world-space arc length from the first point
// (0) to the last (1). A table of arc-length samples, rebuilt lazily on the first query after
// the points or the object's world transform change, serves Evaluate, Travel, Project and
// Length (a query checks the transform's world version, and reads the matrix only when that
// moved). The table is built when content is loaded and shared by template copies (a baked
// member), so a copy at the template's pose builds none; EvaluateExact integrates the arc length afresh to find the point instead of reading
// it between table entries, and EvaluateAtParameter skips arc length altogether.
// A sample's rotation looks along the curve's tangent with its up axis as close to world up
// as the tangent allows.
//
//     Spline& s = object.AddComponent<Spline>();
//     s.SetLocalPoint(0, {0, 0, 0}); s.SetLocalPoint(1, {0, 0, 10});  // index == count appends
//     double p = s.Travel(0.25, 2.0);        // 2 world units further along
//     SplineSample at = s.Evaluate(p);        // world position, rotation, forward
//
// With no points every sample is the object's own pose; with one point, that point.
//
// Not here: closed loops, per-point rotations or sizes, meshes along the curve.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/spline/SplineCurve.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct SplineSample {
    Vec3 position{0.0f};        // world space
    Quat rotation{1, 0, 0, 0};  // looks along `forward`, up toward world up
    Vec3 forward{0, 0, 1};      // unit tangent, world space, pointing toward the last point
    double percent = 0.0;       // fraction of arc length, 0..1
};

enum class TravelDirection { Forward, Backward };

class Spline : public Component {
public:
    // Content limits (CheckFields): at most kMaxPoints points, each within the world
    // (WorldLimits.h), and at most kMaxLength world units from the first point to the last
    // along the straight lines between the points, at the object's own scale.
    static constexpr std::size_t kMaxPoints = 1024;
    static constexpr double kMaxLength = 20000.0;

    static void Describe(TypeBuilder<Spline>& t);
    bool CheckFields(LoadContext& ctx) const;
    void OnEdited() override;

    // ---- control points ----
    std::size_t pointCount() const { return points_.size(); }
    // i must be below pointCount() (it is clamped into range; with no points the object's
    // position is returned).
    Vec3 GetPoint(std::size_t i) const;       // world space
    Vec3 GetLocalPoint(std::size_t i) const;  // the object's local space
    // Replaces point i, or appends when i == pointCount(); larger indices are an error
    // (logged, nothing changes).
    void SetPoint(std::size_t i, const Vec3& worldPosition);
    void SetLocalPoint(std::size_t i, const Vec3& localPosition);
    const std::vector<Vec3>& localPoints() const { return points_; }
    void SetLocalPoints(std::vector<Vec3> points);

    // ---- measuring and walking (percent = fraction of world arc length) ----
    // World-space arc length from the first point to the last.
    double Length() const;
    // Sample at `percent` (clamped to 0..1), placed through the arc-length table.
    SplineSample Evaluate(double percent) const;
    Vec3 EvaluatePosition(double percent) const { return Evaluate(percent).position; }
    // Sample at `percent` with the arc length integrated to that exact point.
    SplineSample EvaluateExact(double percent) const;
    // Sample at curve parameter t (0..1 spread evenly over the segments, not by length);
    // its `percent` is the arc-length fraction of that point.
    SplineSample EvaluateAtParameter(double t) const;
    // The percent reached by moving `distance` world units along the curve from
    // `fromPercent`, forward (toward the last point) or backward; clamped to 0..1. A negative
    // distance moves the other way.
    double Travel(double fromPercent, double distance, TravelDirection direction = TravelDirection::Forward) const;
    // The percent of the curve point nearest to `worldPoint`, searched over the whole curve
    // (every table sample is compared before the best one is refined), so a winding path
    // never traps the search near the wrong stretch. Ties go to the lower percent.
    double Project(const Vec3& worldPoint) const;
    SplineSample ProjectSample(const Vec3& worldPoint) const { return EvaluateExact(Project(worldPoint)); }

private:
    // The curve and its arc-length table for one set of points and one world pose. Never
    // changed once built, so copies of a template share it.
    struct Table {
        std::vector<Vec3> points;      // the local points the curve goes through
        SplineCurve curve;             // local space
        Mat4 matrix{1.0f};             // the object's local-to-world transform it was built for
        Mat3 linear{1.0f};             // matrix's upper 3x3, which carries derivatives
        std::vector<double> param;     // curve parameter of each sample
        std::vector<double> distance;  // world arc length from the first point to each sample
        std::vector<double> speed;     // world length per unit of parameter at each sample
        std::vector<Vec3> position;    // world position of each sample
        double length = 0.0;
    };

    const Table& EnsureTable() const;
    Vec3 WorldPosition(const Table& t, double u) const;
    Vec3 WorldDerivative(const Table& t, double u) const;
    // World arc length between two parameters (Gauss-Legendre; exact for practical purposes
    // over one table interval).
    double ArcLength(const Table& t, double u0, double u1) const;
    double ParamAtPercentTable(const Table& t, double percent) const;
    double ParamAtPercentExact(const Table& t, double percent) const;
    double PercentAtParam(const Table& t, double u) const;
    SplineSample SampleAt(const Table& t, double u, double percent) const;

    std::vector<Vec3> points_;
    mutable std::shared_ptr<const Table> table_;  // baked; null until the first query
    mutable bool dirty_ = true;                   // points changed since the table was checked
    mutable uint64_t checkedVersion_ = ~uint64_t{0};  // world version the table was last checked at
};

}  // namespace engine
