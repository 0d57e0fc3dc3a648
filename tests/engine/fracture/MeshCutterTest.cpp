/*
 * Checks mesh cutting by measuring the pieces instead of comparing them with stored results. The
 * helpers treat a piece as a flat list of corners, three to a triangle, and compute its signed
 * volume and first moment, whether its surface is closed, and whether it is convex. The main test
 * applies them to several shapes and piece counts and requires the pieces to add up to the source
 * mesh. Further tests cover cap normals, repeatability by seed, cutting in steps, degenerate input
 * and conversion back to an indexed mesh.
 */
#include "engine/fracture/MeshCutter.h"
#include "engine/render/MeshFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

using namespace engine;

namespace {

using Piece = MeshCutter::Piece;

// Positions are widened to double so that the sums over many triangles lose little to rounding.
glm::dvec3 Corner(const Piece& p, std::size_t i) { return glm::dvec3(p.corners[i].position); }

// Adds up the signed tetrahedra between the origin and each triangle; for a closed surface wound
// counter-clockwise seen from outside, the parts beyond the solid cancel. The corners (1,0,0),
// (0,1,0), (0,0,1) give 1/6. The moment is volume times centroid, with (a + b + c) / 4 as the
// tetrahedron's centroid because its fourth corner is the origin. It is not divided by the total,
// so moments of pieces can be added. An empty piece gives 0.
double Volume(const Piece& p, glm::dvec3* moment = nullptr) {
    double v = 0.0;
    glm::dvec3 m(0.0);
    for (std::size_t i = 0; i + 2 < p.corners.size(); i += 3) {
        glm::dvec3 a = Corner(p, i), b = Corner(p, i + 1), c = Corner(p, i + 2);
        double t = glm::dot(a, glm::cross(b, c)) / 6.0;
        v += t;
        m += t * (a + b + c) / 4.0;
    }
    if (moment) *moment = m;
    return v;
}

double Volume(const Mesh& mesh, const Vec3& scale, glm::dvec3* moment = nullptr) {
    Piece p;
    for (uint32_t i : mesh.indices) p.corners.push_back({mesh.positions[i] * scale, {}, {}});
    double v = Volume(p, moment);
    // A scale with an odd number of negative axes, such as (-1, 1, 1), mirrors the mesh and turns
    // its winding inside out. Every tetrahedron then changes sign, so volume and moment are both
    // negated to describe the same solid.
    if (scale.x * scale.y * scale.z < 0) { v = -v; if (moment) *moment = -*moment; }
    return v;
}

// Closed and consistently wound: every directed edge is matched by its reverse, by exact
// position (zero-area triangles from collinear cap points included).
bool Closed(const Piece& p) {
    using K = std::tuple<float, float, float>;
    // Counts how often each directed edge occurs. Positions are compared without tolerance, so
    // neighbouring triangles must have equal coordinates along their shared edge; a tiny crack
    // counts as open.
    std::map<std::pair<K, K>, int> edges;
    auto key = [](const Vec3& v) { return K{v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}; };
    for (std::size_t i = 0; i + 2 < p.corners.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            K a = key(p.corners[i + e].position), b = key(p.corners[i + (e + 1) % 3].position);
            if (a != b) ++edges[{a, b}];
        }
    for (auto& [e, n] : edges) {
        auto back = edges.find({e.second, e.first});
        // Equal counts are required, not a count of one: where two parts of a piece touch along an
        // edge, that edge may run twice each way and the surface is still closed. An empty piece
        // passes, so callers must check its volume separately.
        if (back == edges.end() || back->second != n) return false;
    }
    return true;
}

// Every corner on the inner side of every face's plane. Slivers (the near-zero-area triangles
// along collinear cap points, which rounding tilts every which way) have no plane worth
// testing, so only faces at least a hundredth of the piece's size high count.
bool Convex(const Piece& p, double tolerance, double size) {
    for (std::size_t i = 0; i + 2 < p.corners.size(); i += 3) {
        glm::dvec3 a = Corner(p, i), b = Corner(p, i + 1), c = Corner(p, i + 2);
        glm::dvec3 n = glm::cross(b - a, c - a);
        double longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
        double len = glm::length(n);
        // The cross product's length is twice the area, so dividing by the longest side gives the
        // triangle's height over it. With sides 3, 4 and 5 that is 12 / 5 = 2.4. The first test
        // also keeps a triangle collapsed to a point from dividing by zero.
        if (longest <= 0.0 || len / longest < 0.01 * size) continue;
        n /= len;
        // With the normal at unit length, the dot product is a distance, positive on the outer
        // side. This relies on outward winding; a piece wound the other way would fail.
        for (std::size_t k = 0; k < p.corners.size(); ++k)
            if (glm::dot(Corner(p, k) - a, n) > tolerance) return false;
    }
    return true;
}

MeshPtr CurvedDeck() {
    // A banked half circle: a deck piece that is far from convex.
    const float radius = 4.0f;
    // Maps distance along the deck to a pose. The angle is d / radius in radians, so the path
    // starts at the origin, reaches (4, 0.3, 4) halfway at d = 2π, and ends near (8, 0, 0) at d =
    // 4π.
    auto arc = [=](float d, Vec3& pos, Quat& rot) {
        float a = d / radius;
        pos = Vec3(radius - radius * std::cos(a), 0.3f * std::sin(a), radius * std::sin(a));
        // The right-hand rotation applies first, so the 10 degree bank is made about the deck's
        // own forward axis and then turned along with the heading.
        rot = math::AngleAxis(a * math::kRadToDeg, math::kUp) * math::AngleAxis(10.0f, math::kForward);
    };
    return MeshFactory::DeckStrip(arc, radius * math::kPi, 2.0f, 0.3f, 2.0f);
}

// The convex flag says whether pieces can be tested for convexity: cutting a convex solid with
// planes leaves convex parts, while parts of the curved deck may stay bent.
struct Source {
    const char* name;
    MeshPtr mesh;
    Vec3 scale;
    bool convex;
};

}  // namespace

TEST(MeshCutterTest, PiecesTileTheMeshAsClosedSolids) {
    auto straight = [](float d, Vec3& p, Quat& q) { p = Vec3(0, 0, d); q = Quat(1, 0, 0, 0); };
    const Source sources[] = {
        {"cube", MeshFactory::Box(), Vec3(1), true},
        {"stretched cube", MeshFactory::Box(), Vec3(3, 0.4f, 12), true},
        {"mirrored box", MeshFactory::Box(Vec3(1, 2, 3)), Vec3(-1, 1, 1), true},
        {"cylinder", MeshFactory::Cylinder(0.5f, 2.0f, 16), Vec3(1), true},
        {"sphere", MeshFactory::Sphere(1.0f, 8, 16), Vec3(1), true},
        {"capsule", MeshFactory::Capsule(0.5f, 3.0f, 4, 12), Vec3(2, 1, 1), true},
        {"straight deck", MeshFactory::DeckStrip(straight, 10.0f, 3.0f, 0.4f, 1.0f), Vec3(1), true},
        {"curved deck", CurvedDeck(), Vec3(1), false},
    };
    for (const Source& s : sources) {
        glm::dvec3 moment;
        double volume = Volume(*s.mesh, s.scale, &moment);
        Bounds b;
        // Starts from a real vertex, so the box encloses the scaled mesh's points and nothing
        // else. Its diagonal then sets the scale for the tolerances below.
        b.min = b.max = s.mesh->positions[0] * s.scale;
        for (const Vec3& p : s.mesh->positions) b.Encapsulate(p * s.scale);
        double size = glm::length(b.size());
        // A count of 1 takes the uncut mesh through the same checks, which shows that the source
        // itself is closed and correctly wound.
        for (int count : {1, 7, 30}) {
            SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(count) + " pieces");
            auto pieces = MeshCutter::Cut(*s.mesh, s.scale, count, 42);
            ASSERT_EQ(pieces.size(), std::size_t(count));
            double sum = 0.0;
            glm::dvec3 sumMoment(0.0);
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                const Piece& p = pieces[i];
                glm::dvec3 m;
                double v = Volume(p, &m);
                EXPECT_GT(v, 0.0) << "piece " << i;
                // The volume the cutter reports is compared with one computed here from the
                // corners, with an error allowed relative to the whole mesh, so tiny pieces are
                // not held to a stricter limit.
                EXPECT_NEAR(p.volume, v, 1e-6 * volume) << "piece " << i;
                sum += v;
                sumMoment += m;
                EXPECT_TRUE(Closed(p)) << "piece " << i;
                if (s.convex) {
                    EXPECT_TRUE(Convex(p, 1e-4 * size, size)) << "piece " << i;
                }
                for (const auto& c : p.corners)
                    for (int k = 0; k < 3; ++k) {
                        ASSERT_GE(c.position[k], b.min[k] - 1e-5f * size) << "piece " << i;
                        ASSERT_LE(c.position[k], b.max[k] + 1e-5f * size) << "piece " << i;
                    }
            }
            // Same volume, and the same first moment: the pieces fill the mesh, not just its amount.
            EXPECT_NEAR(sum, volume, 1e-4 * volume);
            // A moment is a volume times a length, so its tolerance is scaled by both.
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(sumMoment[k], moment[k], 1e-4 * volume * size);
        }
    }
}

TEST(MeshCutterTest, CutFacesHaveFlatNormalsOfTheirOwn) {
    auto pieces = MeshCutter::Cut(*MeshFactory::Box(Vec3(2, 1, 4)), Vec3(1), 12, 3);
    ASSERT_EQ(pieces.size(), 12u);
    int capCorners = 0;
    for (const Piece& p : pieces)
        for (std::size_t i = 0; i + 2 < p.corners.size(); i += 3) {
            glm::vec3 face = glm::cross(p.corners[i + 1].position - p.corners[i].position,
                                        p.corners[i + 2].position - p.corners[i].position);
            // Slivers have a cross product too short to give a dependable direction, and
            // normalizing a zero vector would yield no usable normal.
            if (glm::length(face) < 1e-6f) continue;
            face = glm::normalize(face);
            for (int k = 0; k < 3; ++k) {
                // A box has flat faces only, so every corner's normal is its face's.
                ASSERT_NEAR(glm::dot(p.corners[i + k].normal, face), 1.0f, 1e-4f);
                // The box's own faces lie along the axes, so a face tilted more than about 0.8
                // degrees (the arccosine of 0.9999) must have come from a cut.
                bool axisAligned = std::fabs(face.x) > 0.9999f || std::fabs(face.y) > 0.9999f || std::fabs(face.z) > 0.9999f;
                if (!axisAligned) ++capCorners;
            }
        }
    EXPECT_GT(capCorners, 0);  // cuts are tilted, so some faces are not the box's own
}

TEST(MeshCutterTest, SameSeedSamePiecesOtherSeedOthers) {
    MeshPtr deck = CurvedDeck();
    auto a = MeshCutter::Cut(*deck, Vec3(1), 10, 5), b = MeshCutter::Cut(*deck, Vec3(1), 10, 5);
    auto c = MeshCutter::Cut(*deck, Vec3(1), 10, 6);
    ASSERT_EQ(a.size(), b.size());
    bool allSame = true, anyDifferent = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        allSame = allSame && a[i].corners.size() == b[i].corners.size() && a[i].centroid == b[i].centroid;
        // One differing centroid is enough to show that the seed matters; the same seed must match
        // on every piece, compared exactly.
        anyDifferent = anyDifferent || a[i].centroid != c[i].centroid;
    }
    EXPECT_TRUE(allSame);
    EXPECT_TRUE(anyDifferent);
}

TEST(MeshCutterTest, ACutMadeAStepAtATimeGivesTheSamePiecesBitForBit) {
    MeshPtr deck = CurvedDeck();
    const auto whole = MeshCutter::Cut(*deck, Vec3(1.5f, 1, 2), 9, 3);
    MeshCutter::Cutting cutting(*deck, Vec3(1.5f, 1, 2), 9, 3);
    int steps = 0;
    while (!cutting.Step()) ++steps;
    // Each split adds one piece, so 9 pieces take at least 8 splits. The loop does not count the
    // call that returns true, and if that call makes the last split, 7 are counted.
    EXPECT_GE(steps, 7) << "one plane a step";
    EXPECT_TRUE(cutting.done());
    EXPECT_TRUE(cutting.Step()) << "nothing left to do";
    const auto stepped = cutting.Take();
    ASSERT_EQ(stepped.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Exact equality is intended here: stepping must go through the same arithmetic as the
        // single call, not merely come close.
        EXPECT_EQ(stepped[i].centroid, whole[i].centroid);
        ASSERT_EQ(stepped[i].corners.size(), whole[i].corners.size());
        for (std::size_t k = 0; k < whole[i].corners.size(); ++k)
            EXPECT_EQ(stepped[i].corners[k].position, whole[i].corners[k].position);
    }
    // Taken without stepping: Take() makes the cuts itself.
    EXPECT_EQ(MeshCutter::Cutting(*deck, Vec3(1.5f, 1, 2), 9, 3).Take().size(), whole.size());
    EXPECT_TRUE(MeshCutter::Cutting(Mesh{}, Vec3(1), 5, 1).done()) << "nothing to cut";
}

TEST(MeshCutterTest, DegenerateInputGivesFewOrNoPieces) {
    EXPECT_TRUE(MeshCutter::Cut(Mesh{}, Vec3(1), 5, 1).empty());
    // A zero scale on one axis squashes the box flat and yields no pieces, unlike the plane below,
    // which is flat in itself and yields one.
    EXPECT_TRUE(MeshCutter::Cut(*MeshFactory::Box(), Vec3(1, 0, 1), 5, 1).empty());
    // A flat plane has no volume to split: it comes back whole.
    auto flat = MeshCutter::Cut(*MeshFactory::Plane(2.0f, 2), Vec3(1), 5, 1);
    EXPECT_EQ(flat.size(), 1u);
    // Counts are clamped.
    EXPECT_EQ(MeshCutter::Cut(*MeshFactory::Box(), Vec3(1), 0, 1).size(), 1u);
    // A request for 1000 is cut down to 256 pieces, just as 0 above is raised to 1.
    EXPECT_EQ(MeshCutter::Cut(*MeshFactory::Box(), Vec3(1), 1000, 1).size(), 256u);
}

TEST(MeshCutterTest, ToMeshSharesCornersAndRecentres) {
    auto pieces = MeshCutter::Cut(*MeshFactory::Box(), Vec3(1), 2, 9);
    ASSERT_EQ(pieces.size(), 2u);
    MeshPtr m = MeshCutter::ToMesh(pieces[0], pieces[0].centroid, "part");
    EXPECT_EQ(m->name, "part");
    // There is one index per corner, in the same order, so index i can be checked against corner i
    // below even though the vertices themselves are merged.
    EXPECT_EQ(m->indices.size(), pieces[0].corners.size());
    EXPECT_LT(m->positions.size(), pieces[0].corners.size());  // shared corners are merged
    EXPECT_EQ(m->normals.size(), m->positions.size());
    EXPECT_EQ(m->uvs.size(), m->positions.size());
    // The mesh is stored relative to the centroid passed in, so adding it back must restore each
    // original corner.
    for (std::size_t i = 0; i < m->indices.size(); ++i)
        EXPECT_LT(glm::length(m->positions[m->indices[i]] + pieces[0].centroid - pieces[0].corners[i].position), 1e-6f);
    // The centre of the bounds and the centroid are in general different points, so the limit only
    // asks that the mesh lies near its new origin.
    Vec3 c = m->bounds.center();
    EXPECT_LT(glm::length(c), 0.5f);
}
