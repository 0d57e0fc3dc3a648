#include "engine/spline/SplineCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Centripetal knot interval: the square root of the distance, kept above zero so repeated
// points do not divide by zero.
float Knot(const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::length(b - a)), 1e-4f); }

}  // namespace

void SplineCurve::SetPoints(const std::vector<Vec3>& points) {
    segments_.clear();
    single_ = points.empty() ? Vec3(0.0f) : points.front();
    const std::size_t n = points.size();
    if (n < 2) return;
    segments_.reserve(n - 1);
    auto at = [&](std::ptrdiff_t i) -> Vec3 {
        if (i < 0) return 2.0f * points[0] - points[1];
        if (i >= static_cast<std::ptrdiff_t>(n)) return 2.0f * points[n - 1] - points[n - 2];
        return points[static_cast<std::size_t>(i)];
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        Vec3 p0 = at(k - 1), p1 = at(k), p2 = at(k + 1), p3 = at(k + 2);
        float t01 = Knot(p0, p1), t12 = Knot(p1, p2), t23 = Knot(p2, p3);
        // Tangents of the non-uniform Catmull-Rom segment in its own Hermite form, scaled to
        // the segment's parameter range 0..1.
        Vec3 m1 = ((p1 - p0) / t01 - (p2 - p0) / (t01 + t12) + (p2 - p1) / t12) * t12;
        Vec3 m2 = ((p2 - p1) / t12 - (p3 - p1) / (t12 + t23) + (p3 - p2) / t23) * t12;
        Segment s;
        s.a = p1;
        s.b = m1;
        s.c = -3.0f * p1 + 3.0f * p2 - 2.0f * m1 - m2;
        s.d = 2.0f * p1 - 2.0f * p2 + m1 + m2;
        s.end = p2;
        segments_.push_back(s);
    }
}

const SplineCurve::Segment* SplineCurve::Locate(double u, float& s) const {
    if (segments_.empty()) return nullptr;
    const double last = static_cast<double>(segments_.size());
    u = std::clamp(u, 0.0, last);
    auto i = static_cast<std::size_t>(std::floor(u));
    if (i >= segments_.size()) i = segments_.size() - 1;
    s = static_cast<float>(u - static_cast<double>(i));
    return &segments_[i];
}

Vec3 SplineCurve::Position(double u) const {
    float s;
    const Segment* g = Locate(u, s);
    if (!g) return single_;
    if (s >= 1.0f) return g->end;  // the last point exactly, not a rounded polynomial
    return g->a + s * (g->b + s * (g->c + s * g->d));
}

Vec3 SplineCurve::Derivative(double u) const {
    float s;
    const Segment* g = Locate(u, s);
    if (!g) return Vec3(0.0f);
    return g->b + s * (2.0f * g->c + s * 3.0f * g->d);
}

}  // namespace engine
