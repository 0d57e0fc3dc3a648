#include "engine/render/MeshFactory.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace engine {

namespace {

// Accumulates vertices and triangles. Triangles are given with an outward hint and are
// flipped when needed so that cross(b - a, c - a) points outward (the winding Mesh.h fixes),
// which keeps every generator below free of hand-checked index orders.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_->name = std::move(name); }

    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh_->positions.push_back(p);
        mesh_->normals.push_back(n);
        mesh_->uvs.push_back(uv);
        return static_cast<uint32_t>(mesh_->positions.size() - 1);
    }

    // Skips triangles with no area (poles of spheres, zero-length cylinders). Those have two
    // corners at one position, which is tested as such: where the compiler fuses multiply and
    // subtract (aarch64), the cross product of two equal edges is rounding noise of either
    // sign rather than zero, and would pass the area test with an arbitrary winding.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
        const auto& p = mesh_->positions;
        if (p[a] == p[b] || p[b] == p[c] || p[c] == p[a]) return;
        Vec3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        if (glm::dot(n, n) < 1e-20f) return;
        if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
        mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    }

    // Quad a-b-c-d (in order around its rim), split along a-c.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vec3& outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

    // A quad whose outward side is the average of its vertex normals.
    void SmoothQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        const auto& n = mesh_->normals;
        Quad(a, b, c, d, n[a] + n[b] + n[c] + n[d]);
    }

    MeshPtr Finish() {
        mesh_->RecomputeBounds();
        return mesh_;
    }

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

// Unit direction of column j of `segments` around y. The last column repeats the first
// exactly (sin(2 pi) is not 0 in floats), so the seam has no gap: the fracture step relies on
// generated solids being closed to the bit.
Vec3 RingDirection(int j, int segments) {
    float a = 2.0f * math::kPi * float(j % segments) / float(segments);
    return {std::sin(a), 0.0f, std::cos(a)};
}

// A latitude/longitude surface of revolution around y. `ringY(i)`/`ringR(i)` give the height
// and radius of ring i (0 = top); normals come from `ringN(i, dir)`.
template <class Y, class R, class N>
void Revolve(MeshBuilder& b, int rings, int segments, Y ringY, R ringR, N ringN) {
    std::vector<uint32_t> idx;
    idx.reserve(static_cast<std::size_t>((rings + 1) * (segments + 1)));
    for (int i = 0; i <= rings; ++i) {
        for (int j = 0; j <= segments; ++j) {
            Vec3 dir = RingDirection(j, segments);
            Vec3 p = dir * ringR(i) + Vec3(0, ringY(i), 0);
            idx.push_back(b.Vertex(p, ringN(i, dir), Vec2(float(j) / float(segments), 1.0f - float(i) / float(rings))));
        }
    }
    auto at = [&](int i, int j) { return idx[static_cast<std::size_t>(i * (segments + 1) + j)]; };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) b.SmoothQuad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
}

}  // namespace

MeshPtr MeshFactory::Box(const Vec3& size) {
    MeshBuilder b("box");
    Vec3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes; four corners with flat normals.
    const Vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : axes) {
        const Vec3 &n = f[0], &u = f[1], &v = f[2];
        uint32_t q[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            q[k] = b.Vertex((n + u * su[k] + v * sv[k]) * h, n, Vec2(su[k] * 0.5f + 0.5f, sv[k] * 0.5f + 0.5f));
        b.Quad(q[0], q[1], q[2], q[3], n);
    }
    return b.Finish();
}

MeshPtr MeshFactory::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    MeshBuilder b("cylinder");
    float hh = height * 0.5f;
    Revolve(b, 1, segments, [&](int i) { return i == 0 ? hh : -hh; }, [&](int) { return radius; },
            [](int, const Vec3& dir) { return dir; });
    for (int side = 0; side < 2; ++side) {
        float y = side == 0 ? hh : -hh;
        Vec3 n(0, side == 0 ? 1.0f : -1.0f, 0);
        uint32_t centre = b.Vertex(Vec3(0, y, 0), n, Vec2(0.5f, 0.5f));
        std::vector<uint32_t> rim;
        for (int j = 0; j <= segments; ++j) {
            Vec3 dir = RingDirection(j, segments);
            rim.push_back(b.Vertex(dir * radius + Vec3(0, y, 0), n, Vec2(dir.x * 0.5f + 0.5f, dir.z * 0.5f + 0.5f)));
        }
        for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[j + 1], n);
    }
    return b.Finish();
}

MeshPtr MeshFactory::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    MeshBuilder b("cone");
    const float hh = height * 0.5f;
    // The side's normal leans up by the slope; the apex is a point (radius exactly 0), one
    // vertex per column so each keeps its column's normal.
    const float len = std::sqrt(height * height + radius * radius);
    const float out = len > 0.0f ? height / len : 1.0f, up = len > 0.0f ? radius / len : 0.0f;
    Revolve(b, 1, segments, [&](int i) { return i == 0 ? hh : -hh; }, [&](int i) { return i == 0 ? 0.0f : radius; },
            [&](int, const Vec3& dir) { return dir * out + Vec3(0, up, 0); });
    const Vec3 down(0, -1, 0);
    uint32_t centre = b.Vertex(Vec3(0, -hh, 0), down, Vec2(0.5f, 0.5f));
    std::vector<uint32_t> rim;
    for (int j = 0; j <= segments; ++j) {
        Vec3 dir = RingDirection(j, segments);
        rim.push_back(b.Vertex(dir * radius + Vec3(0, -hh, 0), down, Vec2(dir.x * 0.5f + 0.5f, dir.z * 0.5f + 0.5f)));
    }
    for (int j = 0; j < segments; ++j) b.Triangle(centre, rim[j], rim[j + 1], down);
    return b.Finish();
}

MeshPtr MeshFactory::Sphere(float radius, int rings, int segments) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    MeshBuilder b("sphere");
    auto polar = [&](int i) { return math::kPi * float(i) / float(rings); };
    // The poles are points: exactly radius 0 (sin(pi) is not 0 in floats).
    Revolve(b, rings, segments, [&](int i) { return radius * std::cos(polar(i)); },
            [&](int i) { return i == 0 || i == rings ? 0.0f : radius * std::sin(polar(i)); },
            [&](int i, const Vec3& dir) { return dir * std::sin(polar(i)) + Vec3(0, std::cos(polar(i)), 0); });
    return b.Finish();
}

MeshPtr MeshFactory::Capsule(float radius, float height, int rings, int segments) {
    rings = std::max(rings, 1);
    segments = std::max(segments, 3);
    MeshBuilder b("capsule");
    // Rings 0..rings run over the top hemisphere, rings+1..2*rings+1 over the bottom one; the
    // step between ring `rings` and `rings + 1` is the straight middle part.
    float half = std::max(height * 0.5f - radius, 0.0f);
    auto polar = [&](int i) {
        int k = i <= rings ? i : i - 1;
        return 0.5f * math::kPi * float(k) / float(rings);
    };
    auto centreY = [&](int i) { return i <= rings ? half : -half; };
    Revolve(b, 2 * rings + 1, segments, [&](int i) { return centreY(i) + radius * std::cos(polar(i)); },
            [&](int i) { return i == 0 || i == 2 * rings + 1 ? 0.0f : radius * std::sin(polar(i)); },
            [&](int i, const Vec3& dir) { return dir * std::sin(polar(i)) + Vec3(0, std::cos(polar(i)), 0); });
    return b.Finish();
}

MeshPtr MeshFactory::Plane(float size, int subdivisions) {
    subdivisions = std::max(subdivisions, 1);
    MeshBuilder b("plane");
    const Vec3 up(0, 1, 0);
    int n = subdivisions + 1;
    std::vector<uint32_t> idx;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            float u = float(j) / float(subdivisions), v = float(i) / float(subdivisions);
            idx.push_back(b.Vertex(Vec3((u - 0.5f) * size, 0.0f, (v - 0.5f) * size), up, Vec2(u, v)));
        }
    for (int i = 0; i < subdivisions; ++i)
        for (int j = 0; j < subdivisions; ++j)
            b.Quad(idx[i * n + j], idx[i * n + j + 1], idx[(i + 1) * n + j + 1], idx[(i + 1) * n + j], up);
    return b.Finish();
}

int MeshFactory::DeckSections(float length, float samplesPerUnit) {
    // In double and clamped before the cast: a huge product must not overflow the int.
    const double l = std::isfinite(length) ? std::max(double(length), 0.0) : 0.0;
    const double rate = std::isfinite(samplesPerUnit) ? std::max(double(samplesPerUnit), 0.0) : 0.0;
    return static_cast<int>(std::clamp(std::ceil(l * rate) + 1.0, 2.0, double(kMaxDeckSections)));
}

MeshPtr MeshFactory::DeckStrip(const std::function<void(float d, Vec3& pos, Quat& rot)>& sample, float length,
                               float width, float thickness, float samplesPerUnit) {
    MeshBuilder b("deck");
    if (!std::isfinite(length)) length = 0.0f;
    length = std::max(length, 0.0f);
    const int sections = DeckSections(length, samplesPerUnit);
    struct Section { Vec3 corner[4]; Vec3 right, up, forward; float d; };  // corners: TL, TR, BR, BL
    std::vector<Section> s(static_cast<std::size_t>(sections));
    for (int i = 0; i < sections; ++i) {
        Section& c = s[i];
        c.d = length * float(i) / float(sections - 1);
        Vec3 pos(0.0f);
        Quat rot(1, 0, 0, 0);
        sample(c.d, pos, rot);
        c.right = rot * math::kRight;
        c.up = rot * math::kUp;
        c.forward = rot * math::kForward;
        Vec3 halfW = c.right * (width * 0.5f), down = c.up * thickness;
        c.corner[0] = pos - halfW;
        c.corner[1] = pos + halfW;
        c.corner[2] = pos + halfW - down;
        c.corner[3] = pos - halfW - down;
    }
    // The four long faces: corner pair (k, k+1) with the normal of that side. Normals follow
    // each section's frame, so a curved deck shades smoothly along its length.
    for (int k = 0; k < 4; ++k) {
        int k2 = (k + 1) % 4;
        std::vector<uint32_t> a, c;
        for (int i = 0; i < sections; ++i) {
            const Section& sec = s[i];
            Vec3 n = k == 0 ? sec.up : k == 1 ? sec.right : k == 2 ? -sec.up : -sec.right;
            float v = sec.d;
            a.push_back(b.Vertex(sec.corner[k], n, Vec2(0.0f, v)));
            c.push_back(b.Vertex(sec.corner[k2], n, Vec2(1.0f, v)));
        }
        for (int i = 0; i + 1 < sections; ++i) b.SmoothQuad(a[i], c[i], c[i + 1], a[i + 1]);
    }
    // End caps, flat.
    for (int end = 0; end < 2; ++end) {
        const Section& sec = end == 0 ? s.front() : s.back();
        Vec3 n = end == 0 ? -sec.forward : sec.forward;
        uint32_t q[4];
        for (int k = 0; k < 4; ++k) q[k] = b.Vertex(sec.corner[k], n, Vec2(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f));
        b.Quad(q[0], q[1], q[2], q[3], n);
    }
    return b.Finish();
}

namespace {
// `fine` with `coarse` as its stand-in where its round cross-section (of `radius`) would be
// under `belowPixels` in radius on screen; the frame builder measures the bounding sphere.
MeshPtr WithCoarser(MeshPtr fine, MeshPtr coarse, float radius, float belowPixels) {
    auto m = std::const_pointer_cast<Mesh>(fine);
    m->coarser = std::move(coarse);
    m->coarserBelowPixels = belowPixels * glm::length(m->bounds.size()) * 0.5f / radius;
    return m;
}
}  // namespace

MeshPtr MeshFactory::Builtin(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, MeshPtr, std::less<>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    MeshPtr m;
    // Characters are built of dozens of small spheres, capsules and cylinders: 16 segments are
    // as round as 24 to the eye at the sizes they are seen, for under half the triangles.
    // Each carries a chain of stand-ins: 8 segments below 12 pixels in radius (they stray from
    // the circle by about a pixel there), 6 below 4 pixels, 4 below 2 (merged bodies' far and
    // distant levels use the last two).
    if (name == "cube") m = Box(Vec3(1.0f));
    else if (name == "cylinder")
        m = WithCoarser(Cylinder(0.5f, 2.0f, 24),
                        WithCoarser(Cylinder(0.5f, 2.0f, 8),
                                    WithCoarser(Cylinder(0.5f, 2.0f, 6), Cylinder(0.5f, 2.0f, 4), 0.5f, 2.0f), 0.5f, 4.0f),
                        0.5f, 12.0f);
    else if (name == "cone") m = Cone(0.5f, 1.0f, 16);
    else if (name == "sphere")
        m = WithCoarser(Sphere(0.5f, 8, 16),
                        WithCoarser(Sphere(0.5f, 4, 8), WithCoarser(Sphere(0.5f, 3, 6), Sphere(0.5f, 2, 4), 0.5f, 2.0f),
                                    0.5f, 4.0f),
                        0.5f, 12.0f);
    else if (name == "capsule")
        m = WithCoarser(Capsule(0.5f, 2.0f, 4, 16),
                        WithCoarser(Capsule(0.5f, 2.0f, 2, 8),
                                    WithCoarser(Capsule(0.5f, 2.0f, 1, 6), Capsule(0.5f, 2.0f, 1, 4), 0.5f, 2.0f), 0.5f, 4.0f),
                        0.5f, 12.0f);
    else if (name == "plane") m = Plane(10.0f, 10);
    else if (name == "quad") {
        // One unit square in the xy plane facing -z (towards a camera looking along +z).
        MeshBuilder b("quad");
        const Vec3 n(0, 0, -1);
        uint32_t q[4];
        const float x[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, y[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (int k = 0; k < 4; ++k) q[k] = b.Vertex(Vec3(x[k], y[k], 0.0f), n, Vec2(x[k] + 0.5f, y[k] + 0.5f));
        b.Quad(q[0], q[1], q[2], q[3], n);
        m = b.Finish();
    } else {
        return nullptr;
    }
    std::const_pointer_cast<Mesh>(m)->name = std::string(name);
    cache.emplace(std::string(name), m);
    return m;
}

}  // namespace engine
