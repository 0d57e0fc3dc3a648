#include "engine/spline/Spline.h"

#include "engine/math/WorldLimits.h"

#include "engine/platform/Log.h"
#include "engine/scene/Object.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace engine {

namespace {

// Table entries per curve segment. Each entry's arc length is integrated exactly, so this
// only sets how closely the table's linear steps follow the curve between entries and how
// finely Project's first pass looks.
constexpr int kSamplesPerSegment = 32;

// 8-point Gauss-Legendre nodes and weights on -1..1.
constexpr double kGaussNodes[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290, -0.1834346424956498,
                                   0.1834346424956498,  0.5255324099163290,  0.7966664774136267,  0.9602898564975363};
constexpr double kGaussWeights[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873, 0.3626837833783620,
                                     0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// Point on segment ab nearest to p, as a fraction of ab; and the squared distance.
double NearestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p, double& fraction) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float f = len2 > 0.0f ? math::Clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    fraction = f;
    Vec3 d = a + ab * f - p;
    return glm::dot(d, d);
}

// Index j of the table interval [j, j + 1] holding arc length s (the table has at least two
// entries).
std::size_t IntervalAt(const std::vector<double>& distance, double s) {
    auto it = std::upper_bound(distance.begin(), distance.end(), s);
    std::size_t j = it == distance.begin() ? 0 : static_cast<std::size_t>(it - distance.begin()) - 1;
    return std::min(j, distance.size() - 2);
}

}  // namespace

void Spline::Describe(TypeBuilder<Spline>& t) { t.Field("points", &Spline::points_).Baked(&Spline::table_); }

bool Spline::CheckFields(LoadContext& ctx) const {
    // The messages are written only for a check that fails (every spline of every level file
    // passes through here as it loads).
    if (points_.size() > kMaxPoints)
        return CheckField(ctx, false, "points",
                          "at most " + std::to_string(kMaxPoints) + " points, got " + std::to_string(points_.size()));
    double length = 0.0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const Vec3& p = points_[i];
        if (!WithinWorld(p))
            return CheckField(ctx, false, "points[" + std::to_string(i) + "]",
                              Json::array({p.x, p.y, p.z}).dump() + " lies outside the world (each coordinate within ±" +
                                  std::to_string(static_cast<int>(kMaxCoordinate)) + ")");
        if (i > 0) length += static_cast<double>(glm::length(p - points_[i - 1]));
    }
    return length <= kMaxLength ||
           CheckField(ctx, false, "points",
                      "the path through the points is " + std::to_string(static_cast<long long>(length)) +
                          " units long, more than " + std::to_string(static_cast<long long>(kMaxLength)));
}

// ---- control points ----

Vec3 Spline::GetLocalPoint(std::size_t i) const {
    if (points_.empty()) return Vec3(0.0f);
    return points_[std::min(i, points_.size() - 1)];
}

Vec3 Spline::GetPoint(std::size_t i) const {
    if (points_.empty()) return transform().position();
    return transform().TransformPoint(GetLocalPoint(i));
}

void Spline::SetLocalPoint(std::size_t i, const Vec3& localPosition) {
    if (i > points_.size()) {
        Log::Error("Spline on '" + object().Path() + "': SetPoint index " + std::to_string(i) +
                   " is past the end (" + std::to_string(points_.size()) + " points); ignored");
        return;
    }
    if (i == points_.size()) points_.push_back(localPosition);
    else points_[i] = localPosition;
    dirty_ = true;
}

void Spline::SetPoint(std::size_t i, const Vec3& worldPosition) {
    SetLocalPoint(i, transform().InverseTransformPoint(worldPosition));
}

void Spline::SetLocalPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    dirty_ = true;
}

// ---- the table ----

void Spline::OnEdited() {
    dirty_ = true;
    EnsureTable();  // baked: copies of the template at the same pose share it
}

const Spline::Table& Spline::EnsureTable() const {
    // The world version answers "has the pose moved" in O(1); only then is the matrix read.
    const uint64_t version = transform().worldVersion();
    if (!dirty_ && table_ && version == checkedVersion_) return *table_;
    const Mat4 m = transform().localToWorld();
    checkedVersion_ = version;
    if (dirty_ && table_ && table_->points != points_) table_.reset();
    dirty_ = false;
    if (table_ && m == table_->matrix) return *table_;
    // A new table (the old one may be shared with copies, so it is never changed).
    auto built = std::make_shared<Table>();
    Table& t = *built;
    if (table_) {
        t.points = table_->points;
        t.curve = table_->curve;
    } else {
        t.points = points_;
        t.curve.SetPoints(points_);
    }
    t.matrix = m;
    t.linear = Mat3(m);
    const std::size_t segments = t.curve.segmentCount();
    const std::size_t n = segments * kSamplesPerSegment + 1;
    t.param.reserve(n);
    t.distance.reserve(n);
    t.speed.reserve(n);
    t.position.reserve(n);
    double total = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        double u = static_cast<double>(j) / kSamplesPerSegment;
        if (j > 0) total += ArcLength(t, t.param.back(), u);
        t.param.push_back(u);
        t.distance.push_back(total);
        t.speed.push_back(glm::length(WorldDerivative(t, u)));
        t.position.push_back(WorldPosition(t, u));
    }
    t.length = total;
    table_ = std::move(built);
    return *table_;
}

Vec3 Spline::WorldPosition(const Table& t, double u) const {
    return Vec3(t.matrix * Vec4(t.curve.Position(u), 1.0f));
}

Vec3 Spline::WorldDerivative(const Table& t, double u) const { return t.linear * t.curve.Derivative(u); }

double Spline::ArcLength(const Table& t, double u0, double u1) const {
    double half = 0.5 * (u1 - u0), mid = 0.5 * (u0 + u1), sum = 0.0;
    for (int i = 0; i < 8; ++i) sum += kGaussWeights[i] * glm::length(WorldDerivative(t, mid + half * kGaussNodes[i]));
    return sum * half;
}

double Spline::ParamAtPercentTable(const Table& t, double percent) const {
    const double segments = static_cast<double>(t.curve.segmentCount());
    if (t.length <= 0.0) return percent * segments;
    double s = percent * t.length;
    std::size_t j = IntervalAt(t.distance, s);
    const double span = t.distance[j + 1] - t.distance[j];
    const double du = t.param[j + 1] - t.param[j];
    if (span <= 0.0) return t.param[j];
    const double f = std::clamp((s - t.distance[j]) / span, 0.0, 1.0);
    // Cubic Hermite in arc length: the parameter's slope at each entry is 1 / speed, so the
    // table follows the curve's uneven speed between entries, not just at them. Where the
    // curve nearly stops (repeated points) the slopes are useless and a straight step is used.
    const double v0 = t.speed[j], v1 = t.speed[j + 1];
    if (v0 < 1e-6 * span / du || v1 < 1e-6 * span / du) return t.param[j] + du * f;
    const double m0 = span / (v0 * du), m1 = span / (v1 * du);  // slopes in units of du per span
    const double f2 = f * f, f3 = f2 * f;
    double g = (f3 - 2 * f2 + f) * m0 + (-2 * f3 + 3 * f2) + (f3 - f2) * m1;
    return t.param[j] + du * std::clamp(g, 0.0, 1.0);
}

double Spline::ParamAtPercentExact(const Table& t, double percent) const {
    if (t.length <= 0.0) return percent * static_cast<double>(t.curve.segmentCount());
    if (percent <= 0.0) return 0.0;
    if (percent >= 1.0) return t.param.back();
    double s = percent * t.length;
    std::size_t j = IntervalAt(t.distance, s);
    const double lo0 = t.param[j], target = s - t.distance[j];
    double lo = lo0, hi = t.param[j + 1];
    double u = ParamAtPercentTable(t, percent);
    // Newton on arc length(lo0, u) = target, kept inside the interval by bisection.
    for (int i = 0; i < 20; ++i) {
        double err = ArcLength(t, lo0, u) - target;
        if (std::fabs(err) <= 1e-12 * std::max(1.0, t.length)) break;
        if (err > 0.0) hi = u; else lo = u;
        double speed = glm::length(WorldDerivative(t, u));
        double next = speed > 1e-12 ? u - err / speed : 0.5 * (lo + hi);
        u = (next > lo && next < hi) ? next : 0.5 * (lo + hi);
    }
    return u;
}

double Spline::PercentAtParam(const Table& t, double u) const {
    const double segments = static_cast<double>(t.curve.segmentCount());
    if (segments <= 0.0) return 0.0;
    if (u <= 0.0) return 0.0;
    if (u >= segments) return 1.0;
    if (t.length <= 0.0) return u / segments;
    auto j = std::min(static_cast<std::size_t>(u * kSamplesPerSegment), t.param.size() - 2);
    return std::clamp((t.distance[j] + ArcLength(t, t.param[j], u)) / t.length, 0.0, 1.0);
}

SplineSample Spline::SampleAt(const Table& t, double u, double percent) const {
    SplineSample out;
    out.percent = percent;
    const Transform& tr = transform();
    if (points_.size() < 2) {
        out.position = points_.empty() ? tr.position() : WorldPosition(t, 0.0);
        out.rotation = tr.rotation();
        out.forward = tr.forward();
        return out;
    }
    out.position = WorldPosition(t, u);
    Vec3 dir = WorldDerivative(t, u);
    if (glm::length(dir) < 1e-6f) {
        // A stationary point (repeated control points): look along the curve around it.
        const double h = 1e-3, end = static_cast<double>(t.curve.segmentCount());
        dir = WorldPosition(t, std::min(u + h, end)) - WorldPosition(t, std::max(u - h, 0.0));
    }
    if (glm::length(dir) < 1e-6f) dir = t.position.back() - t.position.front();
    if (glm::length(dir) < 1e-6f) dir = tr.forward();
    out.forward = glm::normalize(dir);
    out.rotation = math::LookRotation(out.forward, math::kUp);
    return out;
}

// ---- queries ----

double Spline::Length() const { return EnsureTable().length; }

SplineSample Spline::Evaluate(double percent) const {
    percent = std::clamp(percent, 0.0, 1.0);
    const Table& t = EnsureTable();
    return SampleAt(t, ParamAtPercentTable(t, percent), percent);
}

SplineSample Spline::EvaluateExact(double percent) const {
    percent = std::clamp(percent, 0.0, 1.0);
    const Table& t = EnsureTable();
    return SampleAt(t, ParamAtPercentExact(t, percent), percent);
}

SplineSample Spline::EvaluateAtParameter(double param) const {
    param = std::clamp(param, 0.0, 1.0);
    const Table& t = EnsureTable();
    double u = param * static_cast<double>(t.curve.segmentCount());
    return SampleAt(t, u, PercentAtParam(t, u));
}

double Spline::Travel(double fromPercent, double distance, TravelDirection direction) const {
    double length = Length();
    fromPercent = std::clamp(fromPercent, 0.0, 1.0);
    if (length <= 0.0) return fromPercent;
    double step = distance / length;
    if (direction == TravelDirection::Backward) step = -step;
    return std::clamp(fromPercent + step, 0.0, 1.0);
}

double Spline::Project(const Vec3& worldPoint) const {
    const Table& t = EnsureTable();
    if (points_.size() < 2) return 0.0;
    // Coarse pass over every table interval, so the refinement starts on the right stretch.
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity(), bestFraction = 0.0;
    for (std::size_t j = 0; j + 1 < t.position.size(); ++j) {
        double f;
        double d = NearestOnSegment(t.position[j], t.position[j + 1], worldPoint, f);
        if (d < bestDistance) { bestDistance = d; best = j; bestFraction = f; }
    }
    // Refinement on the curve itself around that interval: the nearest point is where the
    // offset from the curve is square to its tangent, g(u) = (C(u) - p) . C'(u) = 0, found by
    // bisection on the sign of g (which, unlike the distance itself, stays precise however far
    // the point is from the curve).
    const std::size_t last = t.param.size() - 1;
    double lo = t.param[best == 0 ? 0 : best - 1];
    double hi = t.param[std::min(best + 2, last)];
    auto slope = [&](double u) {
        return static_cast<double>(glm::dot(WorldPosition(t, u) - worldPoint, WorldDerivative(t, u)));
    };
    auto dist2 = [&](double u) {
        glm::dvec3 d = glm::dvec3(WorldPosition(t, u)) - glm::dvec3(worldPoint);
        return glm::dot(d, d);
    };
    double u;
    if (slope(lo) >= 0.0) {
        u = lo;  // already moving away at the bracket's start: the start is nearest
    } else if (slope(hi) <= 0.0) {
        u = hi;
    } else {
        for (int i = 0; i < 60 && hi - lo > 1e-13; ++i) {
            double mid = 0.5 * (lo + hi);
            (slope(mid) < 0.0 ? lo : hi) = mid;
        }
        u = 0.5 * (lo + hi);
    }
    // The coarse candidate is kept should the curve bend sharply inside the bracket, so the
    // answer is never worse than the table's own.
    double coarse = t.param[best] + (t.param[best + 1] - t.param[best]) * bestFraction;
    if (dist2(coarse) < dist2(u)) u = coarse;
    return PercentAtParam(t, u);
}

}  // namespace engine
