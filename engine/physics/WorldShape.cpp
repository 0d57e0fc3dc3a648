#include "engine/physics/WorldShape.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Everything below runs in double precision: the shapes come in as floats, and the tests
// should not add rounding of their own near the touching point.
using D3 = glm::dvec3;

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

double PointSegmentDist2(const D3& p, const D3& a, const D3& b) {
    D3 ab = b - a;
    double len2 = glm::dot(ab, ab);
    double t = len2 > 0.0 ? Clamp01(glm::dot(p - a, ab) / len2) : 0.0;
    D3 d = p - (a + ab * t);
    return glm::dot(d, d);
}

// Closest distance between segments p1-q1 and p2-q2, squared.
double SegmentSegmentDist2(const D3& p1, const D3& q1, const D3& p2, const D3& q2) {
    D3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    double a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    double s = 0.0, t = 0.0;
    if (a <= 0.0 && e <= 0.0) return glm::dot(r, r);
    if (a <= 0.0) {
        t = Clamp01(f / e);
    } else {
        double c = glm::dot(d1, r);
        if (e <= 0.0) {
            s = Clamp01(-c / a);
        } else {
            double b = glm::dot(d1, d2), denom = a * e - b * b;
            s = denom > 0.0 ? Clamp01((b * f - c * e) / denom) : 0.0;
            t = (b * s + f) / e;
            if (t < 0.0) { t = 0.0; s = Clamp01(-c / a); }
            else if (t > 1.0) { t = 1.0; s = Clamp01((b - c) / a); }
        }
    }
    D3 d = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(d, d);
}

struct LocalBox {
    D3 c, h;
    D3 ax[3];
    explicit LocalBox(const WorldShape& s) : c(s.center), h(s.halfExtents) {
        for (int i = 0; i < 3; ++i) ax[i] = D3(s.axes[i]);
    }
    D3 ToLocal(const D3& p) const {
        D3 d = p - c;
        return {glm::dot(d, ax[0]), glm::dot(d, ax[1]), glm::dot(d, ax[2])};
    }
    D3 DirToLocal(const D3& v) const { return {glm::dot(v, ax[0]), glm::dot(v, ax[1]), glm::dot(v, ax[2])}; }
};

double PointBoxDist2(const LocalBox& box, const D3& p) {
    D3 l = box.ToLocal(p);
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
        double excess = std::fabs(l[k]) - box.h[k];
        if (excess > 0.0) d2 += excess * excess;
    }
    return d2;
}

// Distance squared from the segment a-b to the box. Along the segment, o + t d, the squared
// distance is a sum over axes of max(0, |o_k + t d_k| - h_k)^2: convex and quadratic between
// the points where a coordinate crosses a face plane. So minimise each piece exactly.
double SegmentBoxDist2(const LocalBox& box, const D3& a, const D3& b) {
    D3 o = box.ToLocal(a), d = box.DirToLocal(b - a);
    auto f = [&](double t) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            double excess = std::fabs(o[k] + t * d[k]) - box.h[k];
            if (excess > 0.0) sum += excess * excess;
        }
        return sum;
    };
    double cuts[8];
    int n = 0;
    cuts[n++] = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0.0) continue;
        for (double face : {-box.h[k], box.h[k]}) {
            double t = (face - o[k]) / d[k];
            if (t > 0.0 && t < 1.0) cuts[n++] = t;
        }
    }
    cuts[n++] = 1.0;
    for (int i = 1; i < n; ++i)  // at most eight values: insertion sort
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    double best = std::min(f(0.0), f(1.0));
    for (int i = 0; i + 1 < n && best > 0.0; ++i) {
        double t0 = cuts[i], t1 = cuts[i + 1];
        if (t1 <= t0) continue;
        double mid = 0.5 * (t0 + t1);
        // On this piece each axis is either inside its slab (no term) or beyond one face.
        double A = 0.0, B = 0.0;
        for (int k = 0; k < 3; ++k) {
            double u = o[k] + mid * d[k];
            if (u > box.h[k] || u < -box.h[k]) {
                double off = o[k] - (u > 0.0 ? box.h[k] : -box.h[k]);
                A += d[k] * d[k];
                B += 2.0 * off * d[k];
            }
        }
        double t = A > 0.0 ? std::clamp(-B / (2.0 * A), t0, t1) : mid;
        best = std::min({best, f(t), f(t0)});
    }
    return best;
}

// Separating-axis test for two oriented boxes: 3 + 3 face normals and 9 edge cross products.
bool BoxBox(const LocalBox& A, const LocalBox& B) {
    // Near-parallel edges make the cross products vanish; the small slack keeps such axes from
    // reporting a false separation (the face axes decide those cases).
    const double eps = 1e-9;
    double R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = glm::dot(A.ax[i], B.ax[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + eps;
        }
    D3 tw = B.c - A.c;
    double t[3] = {glm::dot(tw, A.ax[0]), glm::dot(tw, A.ax[1]), glm::dot(tw, A.ax[2])};
    const D3 &a = A.h, &b = B.h;
    for (int i = 0; i < 3; ++i) {
        double ra = a[i], rb = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
        if (std::fabs(t[i]) > ra + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        double ra = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j], rb = b[j];
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + rb) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            double ra = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
            double rb = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
            double dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
            if (dist > ra + rb) return false;
        }
    }
    return true;
}

bool Within(double dist2, double r) { return dist2 <= r * r; }

}  // namespace

WorldShape WorldShape::Box(const Vec3& center, const Quat& rotation, const Vec3& halfExtents) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = center;
    s.axes = glm::mat3_cast(glm::normalize(rotation));
    s.halfExtents = glm::abs(halfExtents);
    return s;
}

WorldShape WorldShape::Sphere(const Vec3& center, float radius) {
    WorldShape s;
    s.kind = Kind::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    return s;
}

WorldShape WorldShape::Capsule(const Vec3& a, const Vec3& b, float radius) {
    WorldShape s;
    s.kind = Kind::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = std::fabs(radius);
    return s;
}

void WorldShape::Bounds(Vec3& min, Vec3& max) const {
    switch (kind) {
        case Kind::Box: {
            Vec3 e(0.0f);
            for (int i = 0; i < 3; ++i) e += glm::abs(axes[i]) * halfExtents[i];
            min = center - e;
            max = center + e;
            return;
        }
        case Kind::Sphere:
            min = center - Vec3(radius);
            max = center + Vec3(radius);
            return;
        case Kind::Capsule:
            min = glm::min(a, b) - Vec3(radius);
            max = glm::max(a, b) + Vec3(radius);
            return;
    }
}

bool Overlaps(const WorldShape& s, const WorldShape& t) {
    using K = WorldShape::Kind;
    // Order the pair so that s.kind <= t.kind (Box < Sphere < Capsule).
    if (static_cast<int>(s.kind) > static_cast<int>(t.kind)) return Overlaps(t, s);
    switch (s.kind) {
        case K::Box: {
            LocalBox box(s);
            if (t.kind == K::Box) return BoxBox(box, LocalBox(t));
            if (t.kind == K::Sphere) return Within(PointBoxDist2(box, D3(t.center)), t.radius);
            return Within(SegmentBoxDist2(box, D3(t.a), D3(t.b)), t.radius);
        }
        case K::Sphere: {
            double r = double(s.radius) + double(t.radius);
            if (t.kind == K::Sphere) {
                D3 d = D3(s.center) - D3(t.center);
                return Within(glm::dot(d, d), r);
            }
            return Within(PointSegmentDist2(D3(s.center), D3(t.a), D3(t.b)), r);
        }
        case K::Capsule:
            return Within(SegmentSegmentDist2(D3(s.a), D3(s.b), D3(t.a), D3(t.b)), double(s.radius) + double(t.radius));
    }
    return false;
}

}  // namespace engine
