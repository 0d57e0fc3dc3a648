#include "engine/fracture/MeshFracture.h"
#include "engine/content/TypeRegistry.h"
#include "engine/fracture/FractureTypes.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class MeshFractureTest : public ::testing::Test {
protected:
    World world;
    // These point at objects and components owned by the world, and stay valid because the tests
    // never destroy them.
    Object* parent = nullptr;
    Object* deck = nullptr;
    MeshRenderer* renderer = nullptr;
    MeshFracture* fracture = nullptr;

    // A deck piece under a turned, offset parent, itself turned and stretched.
    void SetUp() override {
        RegisterRenderTypes(TypeRegistry::Global());  // for template copies
        RegisterFractureTypes(TypeRegistry::Global());
        parent = &world.CreateObject("segment");
        parent->transform().SetLocalPosition(Vec3(5, 1, -2));
        parent->transform().SetLocalRotation(math::Euler(0, 30, 0));
        deck = &world.CreateObject("deck", parent);
        deck->transform().SetLocalPosition(Vec3(1, 0, 3));
        deck->transform().SetLocalRotation(math::Euler(5, -20, 0));
        deck->transform().SetLocalScale(Vec3(1.5f, 1, 2));
        // Sways sideways by up to 0.3 and turns by up to 17 degrees either way, so the strip is
        // neither straight nor convex.
        auto line = [](float d, Vec3& p, Quat& q) { p = Vec3(0.3f * std::sin(d), 0, d); q = math::AngleAxis(17.0f * std::cos(d), math::kUp); };
        renderer = &deck->AddComponent<MeshRenderer>();
        renderer->SetMesh(MeshFactory::DeckStrip(line, 6.0f, 2.0f, 0.3f, 2.0f));
        renderer->SetPropertyColor("_BaseColor", Color(0.2f, 0.4f, 0.6f));
        fracture = &deck->AddComponent<MeshFracture>();
        fracture->fragmentCount = 20;
        fracture->seed = 11;
    }

    // Volume of a fragment's mesh carried into the deck's local space (where the intact mesh
    // lives), and whether all of it stays inside the intact mesh's bounds there.
    double VolumeInDeckSpace(Object& f, bool& inside) {
        const Mesh& m = *f.GetComponent<MeshRenderer>()->mesh;
        // Goes from the fragment through the world into the deck's space, which divides out the
        // deck's stretch. That is 1.5 * 1 * 2 = 3, so a fragment with a volume of 3 in the world
        // counts as 1 here.
        Mat4 toDeck = deck->transform().worldToLocal() * f.transform().localToWorld();
        const Bounds& b = renderer->mesh->bounds;
        double v = 0.0;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            glm::dvec3 p[3];
            for (int k = 0; k < 3; ++k) {
                Vec3 q = Vec3(toDeck * Vec4(m.positions[m.indices[i + k]], 1.0f));
                p[k] = glm::dvec3(q);
                for (int a = 0; a < 3; ++a)
                    if (q[a] < b.min[a] - 1e-4f || q[a] > b.max[a] + 1e-4f) inside = false;
            }
            v += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0;
        }
        return v;
    }

    // Measured in the mesh's own space without the deck's scale, so it can be compared directly
    // with the sum of VolumeInDeckSpace.
    double IntactVolume() {
        const Mesh& m = *renderer->mesh;
        double v = 0.0;
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            glm::dvec3 a(m.positions[m.indices[i]]), b(m.positions[m.indices[i + 1]]), c(m.positions[m.indices[i + 2]]);
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
        return v;
    }
};

}  // namespace

TEST_F(MeshFractureTest, FragmentsReplaceTheIntactPieceInPlace) {
    auto fragments = fracture->Fracture();
    ASSERT_EQ(fragments.size(), 20u);
    EXPECT_EQ(fracture->lastFragments(), fragments);
    double total = 0.0;
    for (auto& h : fragments) {
        ASSERT_TRUE(h);
        Object& f = *h;
        SCOPED_TRACE(f.name());
        // Fragments are siblings of the deck, not its children. They therefore do not inherit its
        // scale: their own is 1, and the stretch has to be in their vertices for the volumes below
        // to match.
        EXPECT_EQ(f.parent(), parent);
        EXPECT_EQ(f.transform().localScale(), Vec3(1));
        EXPECT_NEAR(math::Angle(f.transform().localRotation(), deck->transform().localRotation()), 0.0f, 1e-3f);
        MeshRenderer* r = f.GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->sharedMaterial(), renderer->sharedMaterial());
        // The colour was set as a property on the deck's renderer, so sharing the material is not
        // enough; the property has to be carried over too.
        EXPECT_EQ(r->EffectiveColor(), Color(0.2f, 0.4f, 0.6f));
        EXPECT_NE(r->mesh, renderer->mesh);
        // The origin sits inside the fragment: at its centre of volume.
        EXPECT_LT(glm::length(r->mesh->bounds.center()), glm::length(r->mesh->bounds.size()));
        bool inside = true;
        double v = VolumeInDeckSpace(f, inside);
        EXPECT_GT(v, 0.0);
        EXPECT_TRUE(inside);
        total += v;
    }
    // Adding up to the whole, with each fragment inside the bounds, allows for an error of one
    // percent.
    EXPECT_NEAR(total, IntactVolume(), 0.01 * IntactVolume());
    // The intact piece is left as it was; hiding it is the caller's business.
    EXPECT_TRUE(renderer->visible);
    EXPECT_TRUE(renderer->enabled());
}

TEST_F(MeshFractureTest, EveryCallFracturesTheIntactMeshAgain) {
    auto first = fracture->Fracture();
    auto second = fracture->Fracture();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The first set has to outlive the second call: a new fracture does not clear away the old
        // fragments.
        ASSERT_TRUE(first[i]);
        EXPECT_FALSE(first[i] == second[i]);
        // Same settings, same original: the same fragment again, as a new object.
        EXPECT_EQ(first[i]->transform().localPosition(), second[i]->transform().localPosition());
        EXPECT_EQ(first[i]->GetComponent<MeshRenderer>()->mesh->positions,
                  second[i]->GetComponent<MeshRenderer>()->mesh->positions);
    }
    EXPECT_EQ(fracture->lastFragments(), second);
    // The deck plus two sets of 20 fragments, 41 children in all.
    EXPECT_EQ(parent->children().size(), 1u + 2u * first.size());
}

namespace {

// The fragments' poses and mesh data, to compare fractures bit for bit.
struct Cut {
    std::vector<Vec3> positions;
    std::vector<std::vector<Vec3>> meshes;
    std::vector<const Mesh*> pointers;
    // Leaves the pointers out on purpose. Equal contents show that two cuts agree, while the
    // pointers, compared separately, show whether the meshes are the very same objects.
    bool operator==(const Cut& o) const { return positions == o.positions && meshes == o.meshes; }
};
// The raw pointers are for comparison only. They stay valid because the fragments remain in the
// world and hold their meshes.
Cut Snapshot(const std::vector<ObjectHandle>& fragments) {
    Cut c;
    for (const ObjectHandle& h : fragments) {
        c.positions.push_back(h->transform().localPosition());
        c.meshes.push_back(h->GetComponent<MeshRenderer>()->mesh->positions);
        c.pointers.push_back(h->GetComponent<MeshRenderer>()->mesh.get());
    }
    return c;
}

}  // namespace

TEST_F(MeshFractureTest, TheCutIsBakedOnceSharedByCopiesAndCutAgainWhenItsInputsChange) {
    // Baked before the deck is copied, so that the copy can receive the finished cut along with
    // the other data.
    fracture->Bake();
    const Cut baked = Snapshot(fracture->Fracture());

    // A copy drawing the same mesh builds its fragments from the same pieces.
    Object& copy = world.Instantiate(*deck, parent);
    copy.GetComponent<MeshRenderer>()->SetMesh(renderer->mesh);
    const Cut shared = Snapshot(copy.GetComponent<MeshFracture>()->Fracture());
    // Positions can be compared directly because the copy hangs under the same parent with the
    // same pose.
    EXPECT_EQ(shared, baked);
    EXPECT_EQ(shared.pointers, baked.pointers) << "the pieces' meshes are shared, not cut again";

    // Another mesh with the same data, or another seed: cut again, exactly as a fracture
    // that never baked anything.
    auto fresh = [&](int seedOf, const MeshPtr& mesh) {
        Object& o = world.CreateObject("fresh", parent);
        o.transform().SetLocalPose(deck->transform().localPosition(), deck->transform().localRotation());
        o.transform().SetLocalScale(deck->transform().localScale());
        o.AddComponent<MeshRenderer>().SetMesh(mesh);
        auto& f = o.AddComponent<MeshFracture>();
        f.fragmentCount = fracture->fragmentCount;
        f.seed = seedOf;
        return Snapshot(f.Fracture());
    };
    // Equal vertices in a different Mesh object. The cut is made anew, so what counts for reuse is
    // which mesh is drawn and not what it contains.
    auto sameData = std::make_shared<Mesh>(*renderer->mesh);
    copy.GetComponent<MeshRenderer>()->SetMesh(sameData);
    const Cut recut = Snapshot(copy.GetComponent<MeshFracture>()->Fracture());
    EXPECT_EQ(recut, baked);
    EXPECT_NE(recut.pointers, baked.pointers);

    // Changed after Bake without baking again: Fracture itself has to notice that the stored cut
    // no longer fits.
    fracture->seed = 12;
    const Cut reseeded = Snapshot(fracture->Fracture());
    EXPECT_FALSE(reseeded == baked);
    EXPECT_EQ(reseeded, fresh(12, renderer->mesh));

    deck->transform().SetLocalScale(Vec3(1, 1, 3));
    // Back to the baked seed, so that the scale is the only input that differs from the baked cut.
    fracture->seed = 11;
    const Cut rescaled = Snapshot(fracture->Fracture());
    EXPECT_FALSE(rescaled == baked) << "the scale is part of the cut";
}

TEST_F(MeshFractureTest, ACopyFromAFileCutsNothingUntilItFracturesAndItsTemplateKeepsTheCut) {
    // A loaded component gets the slot its copies share; loading cuts nothing.
    fracture->OnEdited();
    EXPECT_FALSE(fracture->baked());
    Object& copy = world.Instantiate(*deck, parent);
    copy.GetComponent<MeshRenderer>()->SetMesh(renderer->mesh);
    auto* copied = copy.GetComponent<MeshFracture>();
    EXPECT_FALSE(copied->baked());
    // The copy cuts a step at a time; the template sees the cut done, and a later copy
    // fractures from it without cutting.
    int steps = 0;
    while (!copied->BakeStep()) ++steps;
    EXPECT_GT(steps, fracture->fragmentCount) << "a step per plane and per piece's mesh";
    EXPECT_TRUE(copied->baked());
    EXPECT_TRUE(fracture->baked()) << "kept with the template";
    Object& later = world.Instantiate(*deck, parent);
    later.GetComponent<MeshRenderer>()->SetMesh(renderer->mesh);
    EXPECT_TRUE(later.GetComponent<MeshFracture>()->baked());
    const Cut fromSteps = Snapshot(later.GetComponent<MeshFracture>()->Fracture());
    // The same fragments as a cut made in one go.
    Object& other = world.CreateObject("other", parent);
    other.transform().SetLocalPose(deck->transform().localPosition(), deck->transform().localRotation());
    other.transform().SetLocalScale(deck->transform().localScale());
    other.AddComponent<MeshRenderer>().SetMesh(renderer->mesh);
    auto& f = other.AddComponent<MeshFracture>();
    f.fragmentCount = fracture->fragmentCount;
    f.seed = fracture->seed;
    EXPECT_EQ(Snapshot(f.Fracture()), fromSteps);
}

TEST_F(MeshFractureTest, NothingToCutWithoutAMesh) {
    Object& bare = world.CreateObject("bare");
    auto& f = bare.AddComponent<MeshFracture>();
    // First there is no renderer at all, then one without a mesh. Both give an empty result.
    EXPECT_TRUE(f.Fracture().empty());
    bare.AddComponent<MeshRenderer>();
    EXPECT_TRUE(f.Fracture().empty());
    // Neither attempt may leave an empty fragment object behind.
    EXPECT_EQ(world.objectCount(), 3u);  // segment, deck, bare
}
