#include "engine/render/MeshFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

using namespace engine;

namespace {

// Signed volume by the divergence theorem: positive for a closed mesh wound outward.
double SignedVolume(const Mesh& m) {
    double v = 0.0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::dvec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

double Area(const Mesh& m) {
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        glm::dvec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        area += glm::length(glm::cross(b - a, c - a)) / 2.0;
    }
    return area;
}

// Vertices are duplicated per face, so edges are compared by position, exactly: a seam that
// is off by one bit is an open edge for anything that cuts the mesh.
using Key = std::tuple<float, float, float>;
Key KeyOf(const Vec3& p) { return {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}; }  // + 0 folds -0 into 0

// A closed, consistently wound surface uses every directed edge exactly as often as its
// reverse. Returns a description of the first edge that breaks this, or "".
std::string OpenEdge(const Mesh& m) {
    std::map<std::pair<Key, Key>, int> count;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            Key a = KeyOf(m.positions[m.indices[t + e]]), b = KeyOf(m.positions[m.indices[t + (e + 1) % 3]]);
            if (a != b) ++count[{a, b}];
        }
    for (auto& [edge, n] : count) {
        auto back = count.find({edge.second, edge.first});
        if (back == count.end() || back->second != n)
            return "edge from (" + std::to_string(std::get<0>(edge.first)) + "," + std::to_string(std::get<1>(edge.first)) +
                   "," + std::to_string(std::get<2>(edge.first)) + ") used " + std::to_string(n) + " times, reverse " +
                   std::to_string(back == count.end() ? 0 : back->second);
    }
    return "";
}

// Structural checks every generated mesh must pass: indices in range, one normal and uv per
// vertex, unit normals, and each triangle facing the way its vertex normals say.
void ExpectWellFormed(const Mesh& m) {
    ASSERT_FALSE(m.positions.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        Vec3 hint = m.normals[a] + m.normals[b] + m.normals[c];
        ASSERT_GT(glm::dot(face, hint), 0.0f) << "triangle " << t / 3 << " of " << m.name << " wound inward";
    }
    Bounds b;
    b.min = b.max = m.positions[0];
    for (const Vec3& p : m.positions) b.Encapsulate(p);
    EXPECT_EQ(m.bounds.min, b.min);
    EXPECT_EQ(m.bounds.max, b.max);
}

struct ClosedCase {
    const char* name;
    MeshPtr mesh;
    double volume;     // expected enclosed volume
    double tolerance;  // relative
    Vec3 min, max;     // expected bounds
};

double PrismVolume(double r, double h, int n) { return 0.5 * n * r * r * std::sin(2.0 * math::kPi / n) * h; }

}  // namespace

TEST(MeshFactoryTest, ClosedShapesAreWatertightWoundOutwardAndSized) {
    const double sphereV = 4.0 / 3.0 * math::kPi * 0.125;
    const ClosedCase cases[] = {
        {"unit box", MeshFactory::Box(), 1.0, 1e-6, Vec3(-0.5f), Vec3(0.5f)},
        {"flat box", MeshFactory::Box(Vec3(2, 0.5f, 3)), 3.0, 1e-6, Vec3(-1, -0.25f, -1.5f), Vec3(1, 0.25f, 1.5f)},
        {"cylinder", MeshFactory::Cylinder(0.5f, 2.0f, 24), PrismVolume(0.5, 2.0, 24), 1e-5, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
        // Too few segments are raised to a triangular prism.
        {"cylinder, clamped", MeshFactory::Cylinder(1.0f, 1.0f, 1), PrismVolume(1.0, 1.0, 3), 1e-5,
         Vec3(-std::sin(2 * math::kPi / 3), -0.5f, -0.5f), Vec3(std::sin(2 * math::kPi / 3), 0.5f, 1)},
        // Polyhedral spheres lose a little volume to their flat faces.
        {"sphere", MeshFactory::Sphere(0.5f, 24, 48), sphereV, 0.02, Vec3(-0.5f), Vec3(0.5f)},
        {"capsule", MeshFactory::Capsule(0.5f, 3.0f, 12, 48), sphereV + math::kPi * 0.25 * 2.0, 0.02,
         Vec3(-0.5f, -1.5f, -0.5f), Vec3(0.5f, 1.5f, 0.5f)},
        // A pyramid of 24 sides: a third of its prism.
        {"cone", MeshFactory::Cone(0.5f, 2.0f, 24), PrismVolume(0.5, 2.0, 24) / 3.0, 1e-5, Vec3(-0.5f, -1, -0.5f), Vec3(0.5f, 1, 0.5f)},
        // A capsule shorter than its diameter is a sphere.
        {"capsule, short", MeshFactory::Capsule(0.5f, 0.4f, 12, 48), sphereV, 0.02, Vec3(-0.5f), Vec3(0.5f)},
    };
    for (const ClosedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWellFormed(*c.mesh);
        EXPECT_EQ(OpenEdge(*c.mesh), "");
        EXPECT_NEAR(SignedVolume(*c.mesh), c.volume, c.volume * c.tolerance);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.mesh->bounds.min[k], c.min[k], 1e-4f) << "axis " << k;
            EXPECT_NEAR(c.mesh->bounds.max[k], c.max[k], 1e-4f) << "axis " << k;
        }
    }
}

TEST(MeshFactoryTest, SphereAndCapsuleNormalsPointAwayFromTheAxis) {
    for (const MeshPtr& m : {MeshFactory::Sphere(2.0f), MeshFactory::Capsule(0.5f, 2.0f)}) {
        SCOPED_TRACE(m->name);
        float half = m->name == "capsule" ? 0.5f : 0.0f;
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 p = m->positions[i];
            Vec3 centre(0, math::Clamp(p.y, -half, half), 0);  // nearest point of the core segment
            Vec3 expected = glm::normalize(p - centre);
            ASSERT_NEAR(glm::dot(m->normals[i], expected), 1.0f, 1e-4f) << "vertex " << i;
        }
    }
}

TEST(MeshFactoryTest, PlaneIsAnUpFacingSquare) {
    MeshPtr m = MeshFactory::Plane(4.0f, 3);
    ExpectWellFormed(*m);
    EXPECT_EQ(m->positions.size(), 16u);
    EXPECT_EQ(m->triangleCount(), 18u);
    EXPECT_NEAR(Area(*m), 16.0, 1e-5);
    for (const Vec3& n : m->normals) EXPECT_EQ(n, Vec3(0, 1, 0));
    EXPECT_EQ(m->bounds.min, Vec3(-2, 0, -2));
    EXPECT_EQ(m->bounds.max, Vec3(2, 0, 2));
}

TEST(MeshFactoryTest, StraightDeckIsABoxBelowItsCentreLine) {
    auto line = [](float d, Vec3& pos, Quat& rot) { pos = Vec3(0, 0, d); rot = Quat(1, 0, 0, 0); };
    MeshPtr m = MeshFactory::DeckStrip(line, 10.0f, 2.0f, 0.5f, 3.0f);
    ExpectWellFormed(*m);
    EXPECT_EQ(OpenEdge(*m), "");
    EXPECT_NEAR(SignedVolume(*m), 10.0, 1e-4);
    EXPECT_EQ(m->bounds.min, Vec3(-1, -0.5f, 0));
    EXPECT_EQ(m->bounds.max, Vec3(1, 0, 10));
    // 31 sections; each of the four long faces has two vertices per section, plus two caps.
    EXPECT_EQ(m->positions.size(), 31u * 8u + 8u);
}

TEST(MeshFactoryTest, CurvedBankedDeckFollowsItsFrames) {
    // A quarter circle of radius 5 in the xz plane, banked by 20 degrees.
    const float radius = 5.0f, length = radius * math::kPi * 0.5f;
    auto arc = [&](float d, Vec3& pos, Quat& rot) {
        float a = d / radius;
        pos = Vec3(radius - radius * std::cos(a), 0.0f, radius * std::sin(a));
        rot = math::AngleAxis(a * math::kRadToDeg, math::kUp) * math::AngleAxis(20.0f, math::kForward);
    };
    MeshPtr m = MeshFactory::DeckStrip(arc, length, 1.0f, 0.2f, 4.0f);
    ExpectWellFormed(*m);
    EXPECT_EQ(OpenEdge(*m), "");
    // Pappus: section area times the path of its centroid. The bank shifts the centroid
    // sideways by sin(20 deg) * thickness / 2, which changes that path by under 1%.
    EXPECT_NEAR(SignedVolume(*m), length * 0.2, length * 0.2 * 0.02);
    // The top face's normals are each section's up axis: tilted 20 degrees from world up.
    int topNormals = 0;
    for (const Vec3& n : m->normals)
        if (n.y > 0.5f) {
            EXPECT_NEAR(n.y, std::cos(20.0f * math::kDegToRad), 1e-4f);
            ++topNormals;
        }
    EXPECT_GT(topNormals, 0);
}

TEST(MeshFactoryTest, DeckWithoutSamplingStillHasBothEnds) {
    auto line = [](float d, Vec3& pos, Quat& rot) { pos = Vec3(d, 0, 0); rot = math::AngleAxis(90.0f, math::kUp); };
    MeshPtr m = MeshFactory::DeckStrip(line, 3.0f, 1.0f, 1.0f, 0.0f);
    ExpectWellFormed(*m);
    EXPECT_EQ(OpenEdge(*m), "");
    EXPECT_EQ(m->positions.size(), 2u * 8u + 8u);
    EXPECT_NEAR(SignedVolume(*m), 3.0, 1e-4);
}

TEST(MeshFactoryTest, BuiltinMeshesAreSharedPerName) {
    const char* names[] = {"cube", "cylinder", "cone", "sphere", "capsule", "plane", "quad"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        MeshPtr a = MeshFactory::Builtin(name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a, MeshFactory::Builtin(std::string(name)));
        EXPECT_EQ(a->name, name);
        ExpectWellFormed(*a);
    }
    EXPECT_NE(MeshFactory::Builtin("cube"), MeshFactory::Builtin("sphere"));
    EXPECT_EQ(MeshFactory::Builtin("teapot"), nullptr);
    EXPECT_EQ(MeshFactory::Builtin(""), nullptr);
}

TEST(MeshFactoryTest, BuiltinSizesMatchTheirNames) {
    struct Case { const char* name; Vec3 size; };
    const Case cases[] = {
        {"cube", Vec3(1)}, {"cylinder", Vec3(1, 2, 1)}, {"cone", Vec3(1)}, {"sphere", Vec3(1)},
        {"capsule", Vec3(1, 2, 1)}, {"plane", Vec3(10, 0, 10)}, {"quad", Vec3(1, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPtr m = MeshFactory::Builtin(c.name);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds.size()[k], c.size[k], 1e-4f);
        EXPECT_NEAR(glm::length(m->bounds.center()), 0.0f, 1e-4f);
    }
    for (const Vec3& n : MeshFactory::Builtin("quad")->normals) EXPECT_EQ(n, Vec3(0, 0, -1));
}
