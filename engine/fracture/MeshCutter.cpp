#include "engine/fracture/MeshCutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

namespace engine {

namespace {

using Vertex = MeshCutter::Vertex;
using Piece = MeshCutter::Piece;
using D2 = glm::dvec2;
using D3 = glm::dvec3;

// A small generator of our own (splitmix64), so the cuts do not depend on the standard
// library's distributions or disturb the game's random sequence.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [-1, 1].
    double Signed() { return double(Next() >> 11) / double(1ull << 53) * 2.0 - 1.0; }

private:
    uint64_t state_;
};

// Exact identity of a position, for matching the ends of cut segments.
struct PointKey {
    uint32_t x, y, z;
    bool operator==(const PointKey&) const = default;
};
uint32_t Bits(float f) {
    f += 0.0f;  // -0 and 0 are the same point
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
PointKey KeyOf(const Vec3& p) { return {Bits(p.x), Bits(p.y), Bits(p.z)}; }

bool Less(const Vec3& a, const Vec3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

void Measure(Piece& p) {
    p.volume = 0.0;
    p.centroid = Vec3(0.0f);
    if (p.corners.empty()) { p.bounds = {}; return; }
    p.bounds.min = p.bounds.max = p.corners[0].position;
    for (const Vertex& v : p.corners) p.bounds.Encapsulate(v.position);
    // Tetrahedra from a reference point inside the bounds keep the sums well conditioned.
    D3 ref(p.bounds.center()), moment(0.0);
    double vol = 0.0;
    for (std::size_t i = 0; i + 2 < p.corners.size(); i += 3) {
        D3 a = D3(p.corners[i].position) - ref, b = D3(p.corners[i + 1].position) - ref, c = D3(p.corners[i + 2].position) - ref;
        double v = glm::dot(a, glm::cross(b, c)) / 6.0;
        vol += v;
        moment += v * (a + b + c) / 4.0;
    }
    p.volume = vol;
    p.centroid = Vec3(std::fabs(vol) > 0.0 ? ref + moment / vol : ref);
}

// ---- polygon triangulation on the cutting plane ----

double Cross(const D2& o, const D2& a, const D2& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double SignedArea(const std::vector<D2>& pts, const int* poly, std::size_t n) {
    double a = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const D2 &p = pts[poly[i]], &q = pts[poly[(i + 1) % n]];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5;
}
double SignedArea(const std::vector<D2>& pts, const std::vector<int>& poly) { return SignedArea(pts, poly.data(), poly.size()); }

bool InsidePolygon(const std::vector<D2>& pts, const std::vector<int>& poly, const D2& q) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const D2 &a = pts[poly[i]], &b = pts[poly[j]];
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool SegmentsCross(const D2& a, const D2& b, const D2& c, const D2& d) {
    double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// Joins a hole (clockwise) into the polygon around it (counter-clockwise) along a bridge
// from the hole's rightmost vertex to the nearest polygon vertex it can see.
void Bridge(const std::vector<D2>& pts, std::vector<int>& outer, const std::vector<int>& hole,
            const std::vector<std::vector<int>>& others) {
    std::size_t m = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
        if (pts[hole[i]].x > pts[hole[m]].x) m = i;
    const D2& M = pts[hole[m]];
    std::vector<std::size_t> order(outer.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return glm::length(pts[outer[a]] - M) < glm::length(pts[outer[b]] - M);
    });
    auto blocked = [&](const D2& V, const std::vector<int>& poly) {
        for (std::size_t i = 0; i < poly.size(); ++i)
            if (SegmentsCross(M, V, pts[poly[i]], pts[poly[(i + 1) % poly.size()]])) return true;
        return false;
    };
    std::size_t v = order.front();
    for (std::size_t cand : order) {
        const D2& V = pts[outer[cand]];
        bool ok = !blocked(V, outer) && !blocked(V, hole);
        for (const auto& o : others) ok = ok && !blocked(V, o);
        if (ok) { v = cand; break; }
    }
    std::vector<int> merged(outer.begin(), outer.begin() + static_cast<long>(v) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(m + k) % hole.size()]);
    merged.insert(merged.end(), outer.begin() + static_cast<long>(v), outer.end());
    outer = std::move(merged);
}

// Ear clipping of a counter-clockwise polygon (bridged holes allowed). Collinear vertices,
// common where a cut crosses a face split into triangles, become zero-area ears: keeping
// them keeps the cap's edges matched with the sides' edges.
void EarClip(const std::vector<D2>& pts, std::vector<int> poly, std::vector<int>& out) {
    auto contains = [&](int ia, int ib, int ic, int iq) {
        const D2 &a = pts[ia], &b = pts[ib], &c = pts[ic], &q = pts[iq];
        if (q == a || q == b || q == c) return false;
        return Cross(a, b, q) > 0 && Cross(b, c, q) > 0 && Cross(c, a, q) > 0;
    };
    while (poly.size() > 3) {
        std::size_t n = poly.size(), pick = n;
        for (int pass = 0; pass < 2 && pick == n; ++pass) {
            for (std::size_t i = 0; i < n; ++i) {
                int a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
                double cr = Cross(pts[a], pts[b], pts[c]);
                if (pass == 0 ? cr <= 0.0 : cr < 0.0) continue;  // first look for real ears
                bool clear = true;
                for (std::size_t k = 0; k < n && clear; ++k)
                    if (poly[k] != a && poly[k] != b && poly[k] != c) clear = !contains(a, b, c, poly[k]);
                if (clear) { pick = i; break; }
            }
        }
        if (pick == n) {
            // Numerically stuck (self-touching input): take the most convex corner.
            double best = -1e300;
            for (std::size_t i = 0; i < n; ++i) {
                double cr = Cross(pts[poly[(i + n - 1) % n]], pts[poly[i]], pts[poly[(i + 1) % n]]);
                if (cr > best) { best = cr; pick = i; }
            }
        }
        out.insert(out.end(), {poly[(pick + n - 1) % n], poly[pick], poly[(pick + 1) % n]});
        poly.erase(poly.begin() + static_cast<long>(pick));
    }
    if (poly.size() == 3) out.insert(out.end(), {poly[0], poly[1], poly[2]});
}

// ---- pieces as convex polygon faces ----
//
// While cutting, a piece is a set of convex polygons (flat regions of the source merged into
// one face each), so a cut across a flat face adds one edge, not one per triangle of it.
// Polygons keep every vertex on their boundary, collinear ones included, so neighbouring
// faces always share their edges exactly; that is what lets cut segments join into loops.

struct Poly {
    std::vector<Vertex> v;
    std::vector<uint32_t> start{0};  // face f is v[start[f] .. start[f + 1])
    double volume = 0.0;
    Vec3 centroid{0.0f};
    Bounds bounds;

    std::size_t faces() const { return start.size() - 1; }
    void EndFace() { start.push_back(static_cast<uint32_t>(v.size())); }
    void Clear() { v.clear(); start.assign(1, 0); }
};

template <class F> void ForEachTriangle(const Poly& p, F&& f) {
    for (std::size_t k = 0; k < p.faces(); ++k)
        for (uint32_t i = p.start[k] + 1; i + 1 < p.start[k + 1]; ++i) f(p.v[p.start[k]], p.v[i], p.v[i + 1]);
}

void Measure(Poly& p) {
    p.volume = 0.0;
    p.centroid = Vec3(0.0f);
    if (p.v.empty()) { p.bounds = {}; return; }
    p.bounds.min = p.bounds.max = p.v[0].position;
    for (const Vertex& v : p.v) p.bounds.Encapsulate(v.position);
    D3 ref(p.bounds.center()), moment(0.0);
    double vol = 0.0;
    ForEachTriangle(p, [&](const Vertex& x, const Vertex& y, const Vertex& z) {
        D3 a = D3(x.position) - ref, b = D3(y.position) - ref, c = D3(z.position) - ref;
        double t = glm::dot(a, glm::cross(b, c)) / 6.0;
        vol += t;
        moment += t * (a + b + c) / 4.0;
    });
    p.volume = vol;
    p.centroid = Vec3(std::fabs(vol) > 0.0 ? ref + moment / vol : ref);
}

// The source's triangles, with coplanar neighbours that agree on their shared corners
// (same normal and UV, so flat shading is kept) merged into convex polygons.
Poly BuildFaces(const std::vector<Vertex>& corners) {
    const std::size_t n = corners.size() / 3;
    std::vector<D3> normal(n);
    std::vector<double> offset(n);
    for (std::size_t t = 0; t < n; ++t) {
        D3 a(corners[3 * t].position), b(corners[3 * t + 1].position), c(corners[3 * t + 2].position);
        D3 nn = glm::cross(b - a, c - a);
        double len = glm::length(nn);
        normal[t] = len > 0.0 ? nn / len : D3(0.0);
        offset[t] = glm::dot(normal[t], a);
    }
    auto same = [](const Vertex& x, const Vertex& y) {
        return KeyOf(x.position) == KeyOf(y.position) && x.normal == y.normal && x.uv == y.uv;
    };
    // Union-find over triangles joined across an edge.
    std::vector<std::size_t> parent(n);
    for (std::size_t t = 0; t < n; ++t) parent[t] = t;
    auto find = [&](std::size_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    struct Edge {
        PointKey a, b;
        std::size_t tri;
        int corner;  // the edge runs from corner to corner + 1
    };
    auto keyLess = [](const PointKey& x, const PointKey& y) {
        return x.x != y.x ? x.x < y.x : (x.y != y.y ? x.y < y.y : x.z < y.z);
    };
    auto edgeLess = [&](const Edge& x, const Edge& y) {
        if (!(x.a == y.a)) return keyLess(x.a, y.a);
        if (!(x.b == y.b)) return keyLess(x.b, y.b);
        return x.tri < y.tri;
    };
    std::vector<Edge> edges;
    edges.reserve(corners.size());
    for (std::size_t t = 0; t < n; ++t)
        for (int e = 0; e < 3; ++e)
            edges.push_back({KeyOf(corners[3 * t + e].position), KeyOf(corners[3 * t + (e + 1) % 3].position), t, e});
    std::sort(edges.begin(), edges.end(), edgeLess);
    auto findEdge = [&](const PointKey& a, const PointKey& b) {
        Edge probe{a, b, 0, 0};
        auto it = std::lower_bound(edges.begin(), edges.end(), probe, edgeLess);
        return it != edges.end() && it->a == a && it->b == b ? &*it : nullptr;
    };
    for (const Edge& e : edges) {
        const Edge* r = findEdge(e.b, e.a);
        if (!r || r->tri == e.tri) continue;
        std::size_t t = e.tri, u = r->tri;
        if (glm::dot(normal[t], normal[u]) < 1.0 - 1e-9 || std::fabs(offset[t] - offset[u]) > 1e-6) continue;
        const Vertex &ta = corners[3 * t + e.corner], &tb = corners[3 * t + (e.corner + 1) % 3];
        const Vertex &ua = corners[3 * u + (r->corner + 1) % 3], &ub = corners[3 * u + r->corner];
        if (!same(ta, ua) || !same(tb, ub)) continue;
        parent[find(t)] = find(u);
    }
    // The groups, by root in increasing order, each listing its triangles in increasing order
    // (a counting sort into one array: group g is member[first[g] .. first[g + 1])).
    std::vector<std::size_t> root(n), first(n + 1, 0), member(n);
    for (std::size_t t = 0; t < n; ++t) ++first[(root[t] = find(t)) + 1];
    for (std::size_t g = 0; g < n; ++g) first[g + 1] += first[g];
    {
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (std::size_t t = 0; t < n; ++t) member[fill[root[t]]++] = t;
    }

    Poly out;
    out.v.reserve(corners.size());
    out.start.reserve(n + 1);
    auto addTriangle = [&](std::size_t t) {
        for (int k = 0; k < 3; ++k) out.v.push_back(corners[3 * t + k]);
        out.EndFace();
    };
    std::vector<const Edge*> boundary;
    std::vector<Vertex> loop;
    std::vector<char> used;
    for (std::size_t g = 0; g < n; ++g) {
        const std::size_t* tris = member.data() + first[g];
        const std::size_t count = first[g + 1] - first[g];
        if (count == 0) continue;
        if (count == 1) { addTriangle(tris[0]); continue; }
        // Boundary edges: those whose reverse is not in the group. Chain them into one loop.
        boundary.clear();
        for (std::size_t t : std::span(tris, count))
            for (int e = 0; e < 3; ++e) {
                PointKey a = KeyOf(corners[3 * t + e].position), b = KeyOf(corners[3 * t + (e + 1) % 3].position);
                const Edge* r = findEdge(b, a);
                if (!r || find(r->tri) != g) boundary.push_back(findEdge(a, b));
            }
        loop.clear();
        bool ok = !boundary.empty();
        if (ok) {
            used.assign(boundary.size(), 0);
            std::size_t cur = 0;
            for (std::size_t step = 0; step < boundary.size() && ok; ++step) {
                used[cur] = 1;
                const Edge& e = *boundary[cur];
                loop.push_back(corners[3 * e.tri + e.corner]);
                std::size_t next = boundary.size();
                for (std::size_t k = 0; k < boundary.size(); ++k)
                    if (!used[k] && boundary[k]->a == e.b) {
                        if (next != boundary.size()) ok = false;  // a pinched outline
                        next = k;
                    }
                if (step + 1 < boundary.size()) {
                    if (next == boundary.size()) ok = false;
                    else cur = next;
                } else {
                    ok = ok && e.b == boundary[0]->a;  // one loop that closes
                }
            }
        }
        // Convex (collinear corners allowed) about the group's normal.
        if (ok) {
            for (std::size_t i = 0; i < loop.size() && ok; ++i) {
                D3 a(loop[i].position), b(loop[(i + 1) % loop.size()].position), c(loop[(i + 2) % loop.size()].position);
                double turn = glm::dot(glm::cross(b - a, c - b), normal[tris[0]]);
                ok = turn >= -1e-9 * glm::length(b - a) * glm::length(c - b);
            }
        }
        if (!ok) {
            for (std::size_t t : std::span(tris, count)) addTriangle(t);
            continue;
        }
        out.v.insert(out.v.end(), loop.begin(), loop.end());
        out.EndFace();
    }
    return out;
}

// ---- splitting a piece by a plane ----

struct Plane {
    D3 n;
    double d;
    double Side(const Vec3& p) const { return glm::dot(n, D3(p)) - d; }
};

Vertex Intersect(const Vertex& p, const Vertex& q, const Plane& plane) {
    // The same edge is met from both faces that share it; ordering its ends makes both
    // compute the very same point, so the cut segments join up exactly.
    const Vertex& a = Less(p.position, q.position) ? p : q;
    const Vertex& b = &a == &p ? q : p;
    double sa = plane.Side(a.position), sb = plane.Side(b.position);
    double t = sa / (sa - sb);
    Vertex v;
    v.position = Vec3(D3(a.position) + (D3(b.position) - D3(a.position)) * t);
    v.normal = math::SafeNormalize(glm::mix(a.normal, b.normal, float(t)));
    v.uv = glm::mix(a.uv, b.uv, float(t));
    return v;
}

// Working memory of the splits, kept from one split to the next so that cutting allocates
// only what the pieces keep.
struct Scratch {
    struct Start {
        PointKey key;
        std::size_t index;
    };
    std::vector<std::pair<Vec3, Vec3>> segments;  // cap edges of `below`, in its winding
    std::vector<char> neg;
    std::vector<Start> starts;
    std::vector<char> used;
    std::vector<Vec3> chain;                       // the loop being followed
    std::vector<std::size_t> loopEnd;              // loop k is world[loopEnd[k - 1] .. loopEnd[k])
    std::vector<D2> pts;                           // every loop's points on the plane...
    std::vector<Vec3> world;                       // ... and in space
    std::vector<int> index;                        // 0, 1, 2, ... (the loops' corners in order)
    std::vector<int> tris;
};

// Caps the cut: chains the segments into loops and adds them to `below` (facing +n) and,
// mirrored, to `above` (facing -n): one convex face per loop where it can, else triangles.
void Cap(Scratch& sc, const Plane& plane, Poly& below, Poly& above) {
    const auto& segments = sc.segments;
    if (segments.empty()) return;
    // Segment starts, sorted by their exact position, to find each segment's successor.
    auto before = [](const PointKey& a, const PointKey& b) {
        return a.x != b.x ? a.x < b.x : (a.y != b.y ? a.y < b.y : a.z < b.z);
    };
    auto& starts = sc.starts;
    starts.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) starts.push_back({KeyOf(segments[i].first), i});
    std::sort(starts.begin(), starts.end(), [&](const Scratch::Start& a, const Scratch::Start& b) { return before(a.key, b.key); });
    sc.used.assign(segments.size(), 0);
    sc.world.clear();
    sc.loopEnd.clear();
    for (std::size_t s = 0; s < segments.size(); ++s) {
        if (sc.used[s]) continue;
        auto& loop = sc.chain;
        loop.clear();
        std::size_t cur = s;
        bool closed = false;
        while (true) {
            sc.used[cur] = 1;
            loop.push_back(segments[cur].first);
            PointKey end = KeyOf(segments[cur].second);
            if (end == KeyOf(segments[s].first)) { closed = true; break; }
            std::size_t next = segments.size();
            auto it = std::lower_bound(starts.begin(), starts.end(), end,
                                       [&](const Scratch::Start& a, const PointKey& k) { return before(a.key, k); });
            for (; it != starts.end() && it->key == end; ++it)
                if (!sc.used[it->index]) { next = it->index; break; }
            if (next == segments.size()) break;  // open mesh: this chain does not close
            cur = next;
        }
        if (closed && loop.size() >= 3) {
            sc.world.insert(sc.world.end(), loop.begin(), loop.end());
            sc.loopEnd.push_back(sc.world.size());
        }
    }
    if (sc.loopEnd.empty()) return;

    // A basis of the plane with u x v = n, so counter-clockwise in (u, v) faces +n.
    D3 n = plane.n;
    D3 u = std::fabs(n.x) < 0.9 ? glm::normalize(glm::cross(D3(1, 0, 0), n)) : glm::normalize(glm::cross(D3(0, 1, 0), n));
    D3 v = glm::cross(n, u);
    const auto& world = sc.world;
    auto& pts = sc.pts;
    pts.clear();
    for (const Vec3& p : world) pts.emplace_back(glm::dot(D3(p), u), glm::dot(D3(p), v));
    auto& index = sc.index;
    index.resize(world.size());
    for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<int>(i);
    // Loops by orientation (a loop of zero area is neither): outer outlines and holes.
    auto loopBegin = [&](std::size_t k) { return k == 0 ? std::size_t{0} : sc.loopEnd[k - 1]; };
    bool anyHole = false;
    for (std::size_t k = 0; k < sc.loopEnd.size(); ++k)
        anyHole = anyHole || SignedArea(pts, index.data() + loopBegin(k), sc.loopEnd[k] - loopBegin(k)) < 0.0;

    Vec3 nf(n);
    auto capVertex = [&](int i, const Vec3& normal) {
        Vertex vx;
        vx.position = world[i];
        vx.normal = normal;
        vx.uv = Vec2(pts[i]);
        return vx;
    };
    auto addFace = [&](const int* idx, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) below.v.push_back(capVertex(idx[k], nf));
        below.EndFace();
        above.v.push_back(capVertex(idx[0], -nf));
        for (std::size_t k = count - 1; k >= 1; --k) above.v.push_back(capVertex(idx[k], -nf));
        above.EndFace();
    };
    auto convex = [&](const int* poly, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (Cross(pts[poly[i]], pts[poly[(i + 1) % count]], pts[poly[(i + 2) % count]]) < 0.0) return false;
        return true;
    };
    auto& tris = sc.tris;
    if (!anyHole) {
        // The usual case: each loop outlines one face of its own.
        for (std::size_t k = 0; k < sc.loopEnd.size(); ++k) {
            const int* poly = index.data() + loopBegin(k);
            const std::size_t count = sc.loopEnd[k] - loopBegin(k);
            if (!(SignedArea(pts, poly, count) > 0.0)) continue;
            if (convex(poly, count)) { addFace(poly, count); continue; }
            tris.clear();
            EarClip(pts, std::vector<int>(poly, poly + count), tris);
            for (std::size_t t = 0; t + 2 < tris.size(); t += 3) addFace(&tris[t], 3);
        }
        return;
    }
    // Holes (rare: the plane met a ring-shaped section) are bridged into the outline around them.
    std::vector<std::vector<int>> outers, holes;
    for (std::size_t k = 0; k < sc.loopEnd.size(); ++k) {
        std::vector<int> poly(index.begin() + static_cast<long>(loopBegin(k)), index.begin() + static_cast<long>(sc.loopEnd[k]));
        double area = SignedArea(pts, poly);
        if (area > 0.0) outers.push_back(std::move(poly));
        else if (area < 0.0) holes.push_back(std::move(poly));
    }
    for (const auto& hole : holes) {
        int best = -1;
        double bestArea = 0.0;
        for (std::size_t i = 0; i < outers.size(); ++i) {
            double a = SignedArea(pts, outers[i]);
            if (InsidePolygon(pts, outers[i], pts[hole[0]]) && (best < 0 || a < bestArea)) { best = int(i); bestArea = a; }
        }
        if (best < 0) continue;
        std::vector<std::vector<int>> others;
        for (const auto& h : holes)
            if (&h != &hole) others.push_back(h);
        Bridge(pts, outers[best], hole, others);
    }
    tris.clear();
    for (const auto& poly : outers) EarClip(pts, poly, tris);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) addFace(&tris[t], 3);
}

// Splits every (convex) face; no vertex may lie on the plane (the caller moves it off them).
void Split(const Poly& in, const Plane& plane, Poly& below, Poly& above, Scratch& sc) {
    below.Clear();
    above.Clear();
    below.v.reserve(in.v.size() + 32);
    above.v.reserve(in.v.size() + 32);
    auto& segments = sc.segments;
    segments.clear();
    auto& neg = sc.neg;
    for (std::size_t f = 0; f < in.faces(); ++f) {
        uint32_t b = in.start[f], e = in.start[f + 1], count = e - b;
        neg.resize(count);
        uint32_t negatives = 0;
        for (uint32_t i = 0; i < count; ++i) negatives += (neg[i] = plane.Side(in.v[b + i].position) < 0.0);
        if (negatives == count || negatives == 0) {
            Poly& to = negatives == count ? below : above;
            to.v.insert(to.v.end(), in.v.begin() + b, in.v.begin() + e);
            to.EndFace();
            continue;
        }
        // Sutherland-Hodgman for both sides at once; a convex face is crossed exactly twice.
        Vertex exit, enter;  // where the boundary leaves and re-enters the lower side
        for (uint32_t i = 0; i < count; ++i) {
            const Vertex& cur = in.v[b + i];
            const Vertex& next = in.v[b + (i + 1) % count];
            (neg[i] ? below : above).v.push_back(cur);
            if (neg[i] != neg[(i + 1) % count]) {
                Vertex x = Intersect(cur, next, plane);
                below.v.push_back(x);
                above.v.push_back(x);
                (neg[i] ? exit : enter) = x;
            }
        }
        below.EndFace();
        above.EndFace();
        // The lower face runs exit -> enter along the plane; its cap runs against it.
        segments.emplace_back(enter.position, exit.position);
    }
    Cap(sc, plane, below, above);
    Measure(below);
    Measure(above);
}

// A plane through the piece, across its longest extent with some tilt and offset. Moved so
// that no vertex lies on it.
Plane ChoosePlane(const Poly& p, Rng& rng, double tilt, double shift) {
    Vec3 ext = p.bounds.size();
    int axis = ext.x >= ext.y && ext.x >= ext.z ? 0 : (ext.y >= ext.z ? 1 : 2);
    D3 n(0.0);
    n[axis] = 1.0;
    n += D3(rng.Signed(), rng.Signed(), rng.Signed()) * tilt;
    n = glm::normalize(n);
    double lo = 1e300, hi = -1e300;
    for (const Vertex& v : p.v) {
        double s = glm::dot(n, D3(v.position));
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    double range = hi - lo;
    Plane plane{n, glm::dot(n, D3(p.centroid)) + rng.Signed() * shift * range};
    double eps = range * 1e-5 + 1e-9;
    for (int attempt = 0; attempt < 16; ++attempt) {
        double nearest = 1e300;
        for (const Vertex& v : p.v) nearest = std::min(nearest, std::fabs(plane.Side(v.position)));
        if (nearest > eps) break;
        plane.d += 3.0 * eps;
    }
    return plane;
}

Piece ToPiece(const Poly& p) {
    Piece out;
    out.corners.reserve(p.v.size() * 3);
    ForEachTriangle(p, [&](const Vertex& a, const Vertex& b, const Vertex& c) {
        out.corners.push_back(a);
        out.corners.push_back(b);
        out.corners.push_back(c);
    });
    Measure(out);
    return out;
}

}  // namespace

struct MeshCutter::Cutting::State {
    int count = 0;
    Rng rng;
    std::vector<Poly> pieces;
    std::vector<char> done;  // pieces that would not split
    Poly below, above;
    Scratch scratch;
    std::vector<Vertex> corners;  // the scaled mesh, until the first step merges its faces
    bool prepared = false;
    bool finished = false;
    explicit State(uint32_t seed) : rng(seed) {}
};

MeshCutter::Cutting::Cutting(const Mesh& mesh, const Vec3& scale, int count, uint32_t seed)
    : s_(std::make_unique<State>(seed)) {
    s_->count = std::clamp(count, 1, 256);
    if (mesh.indices.size() < 3 || scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f) {
        s_->finished = true;
        return;
    }
    // Scale into the space the cuts are laid out in; normals take the inverse scale, and a
    // mirroring scale flips the winding.
    bool mirrored = scale.x * scale.y * scale.z < 0.0f;
    std::vector<Vertex>& corners = s_->corners;
    corners.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        uint32_t idx[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (mirrored) std::swap(idx[1], idx[2]);
        Vec3 face = glm::cross(mesh.positions[idx[1]] - mesh.positions[idx[0]], mesh.positions[idx[2]] - mesh.positions[idx[0]]);
        for (uint32_t i : idx) {
            Vertex v;
            v.position = mesh.positions[i] * scale;
            v.normal = math::SafeNormalize((i < mesh.normals.size() ? mesh.normals[i] : face) / scale);
            if (i < mesh.uvs.size()) v.uv = mesh.uvs[i];
            corners.push_back(v);
        }
    }
}

MeshCutter::Cutting::~Cutting() = default;

bool MeshCutter::Cutting::done() const { return s_->finished; }

bool MeshCutter::Cutting::Step() {
    State& st = *s_;
    if (st.finished) return true;
    if (!st.prepared) {
        // The first step merges the mesh's flat regions into the faces the cuts work on.
        st.prepared = true;
        st.pieces.reserve(static_cast<std::size_t>(st.count));
        st.pieces.push_back(BuildFaces(st.corners));
        Measure(st.pieces.back());
        st.done.assign(1, 0);
        st.corners = {};
        return false;
    }
    if (static_cast<int>(st.pieces.size()) >= st.count) {
        st.finished = true;
        return true;
    }
    int pick = -1;
    for (std::size_t i = 0; i < st.pieces.size(); ++i)
        if (!st.done[i] && (pick < 0 || st.pieces[i].volume > st.pieces[pick].volume)) pick = int(i);
    if (pick < 0) {
        st.finished = true;
        return true;
    }
    Poly& p = st.pieces[pick];
    bool split = false;
    // Tilted and shifted first; straighter and centred if that leaves a side empty.
    for (int attempt = 0; attempt < 6 && !split; ++attempt) {
        double tilt = attempt < 3 ? 0.35 : 0.1, shift = attempt < 3 ? 0.15 : 0.0;
        Plane plane = ChoosePlane(p, st.rng, tilt, shift);
        Split(p, plane, st.below, st.above, st.scratch);
        double minimum = std::fabs(p.volume) * 1e-6;
        split = st.below.volume > minimum && st.above.volume > minimum;
    }
    if (!split) {
        st.done[pick] = 1;
        return false;
    }
    std::swap(p, st.below);  // the old piece's memory serves the next split
    st.pieces.push_back(std::move(st.above));
    st.done.push_back(0);
    st.above = Poly();
    if (static_cast<int>(st.pieces.size()) >= st.count) st.finished = true;
    return st.finished;
}

std::vector<Piece> MeshCutter::Cutting::Take() {
    while (!Step()) {
    }
    std::vector<Piece> result;
    result.reserve(s_->pieces.size());
    for (const Poly& p : s_->pieces) result.push_back(ToPiece(p));
    s_->pieces.clear();
    return result;
}

std::vector<Piece> MeshCutter::Cut(const Mesh& mesh, const Vec3& scale, int count, uint32_t seed) {
    return Cutting(mesh, scale, count, seed).Take();
}

MeshPtr MeshCutter::ToMesh(const Piece& piece, const Vec3& origin, std::string name) {
    auto m = std::make_shared<Mesh>();
    m->name = std::move(name);
    // Corners that agree in every attribute become one vertex: an open-addressing table of
    // vertex indices keyed by the attributes' bits.
    using Key = std::array<uint32_t, 8>;
    auto keyOf = [](const Vec3& p, const Vertex& v) {
        return Key{Bits(p.x), Bits(p.y), Bits(p.z), Bits(v.normal.x), Bits(v.normal.y), Bits(v.normal.z), Bits(v.uv.x), Bits(v.uv.y)};
    };
    std::size_t capacity = 16;
    while (capacity < piece.corners.size() * 2) capacity *= 2;
    std::vector<uint32_t> table(capacity, UINT32_MAX);
    std::vector<Key> keys;  // of each vertex, in order
    std::vector<uint32_t> firstCorner;  // the corner each vertex was first met at
    keys.reserve(piece.corners.size());
    firstCorner.reserve(piece.corners.size());
    m->indices.resize(piece.corners.size());
    for (std::size_t c = 0; c < piece.corners.size(); ++c) {
        const Vertex& v = piece.corners[c];
        Key k = keyOf(v.position - origin, v);
        uint64_t h = 0xcbf29ce484222325ull;
        for (uint32_t x : k) h = (h ^ x) * 0x100000001b3ull;
        std::size_t slot = std::size_t(h ^ (h >> 32)) & (capacity - 1);
        while (table[slot] != UINT32_MAX && keys[table[slot]] != k) slot = (slot + 1) & (capacity - 1);
        if (table[slot] == UINT32_MAX) {
            table[slot] = static_cast<uint32_t>(keys.size());
            keys.push_back(k);
            firstCorner.push_back(static_cast<uint32_t>(c));
        }
        m->indices[c] = table[slot];
    }
    // The vertex arrays at their final size, in one allocation each.
    const std::size_t n = keys.size();
    m->positions.resize(n);
    m->normals.resize(n);
    m->uvs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vertex& v = piece.corners[firstCorner[i]];
        m->positions[i] = v.position - origin;
        m->normals[i] = v.normal;
        m->uvs[i] = v.uv;
    }
    m->RecomputeBounds();
    return m;
}

}  // namespace engine
