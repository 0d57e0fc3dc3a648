// Blend-shape weights and the deformed mesh they produce.
#include "engine/render/MeshFactory.h"
#include "engine/render/SkinnedBody.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Makes a new mesh on each call, so tests share nothing. The shape moves all three vertices by 2
// in z from a base of 0, so a vertex's z reads directly as 2 * weight / 100.
MeshPtr OneTriangleWithShape() {
    auto m = std::make_shared<Mesh>();
    m->positions = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    m->normals = {Vec3(0, 0, -1), Vec3(0, 0, -1), Vec3(0, 0, -1)};
    m->indices = {0, 2, 1};
    m->blendShapes.push_back({"push", {Vec3(0, 0, 2), Vec3(0, 0, 2), Vec3(0, 0, 2)}});
    m->RecomputeBounds();
    return m;
}

TEST(SkinnedBodyTest, WeightsAreClampedAndDeformByTheirShare) {
    World world;
    SkinnedBody& b = world.CreateObject("body").AddComponent<SkinnedBody>();
    b.SetMesh(OneTriangleWithShape());
    ASSERT_EQ(b.blendShapeCount(), 1);
    EXPECT_EQ(b.DrawMesh(), b.mesh);  // no weight: the shared mesh itself
    b.SetBlendShapeWeight(0, 150);
    EXPECT_FLOAT_EQ(b.BlendShapeWeight(0), 100);
    EXPECT_FLOAT_EQ(b.DrawMesh()->positions[1].z, 2.0f);
    // The deformation starts from the base mesh each time: 0.25 * 2 = 0.5. Adding to the earlier
    // full-weight result would give 2.5.
    b.SetBlendShapeWeight(0, 25);
    EXPECT_FLOAT_EQ(b.DrawMesh()->positions[1].z, 0.5f);
    b.SetBlendShapeWeight(0, -5);
    EXPECT_FLOAT_EQ(b.BlendShapeWeight(0), 0);
    EXPECT_EQ(b.DrawMesh(), b.mesh);
    b.SetBlendShapeWeight(3, 50);  // no such shape: ignored
    EXPECT_FLOAT_EQ(b.BlendShapeWeight(3), 0);
    EXPECT_FLOAT_EQ(b.mesh->positions[1].z, 0.0f);  // the shared mesh is never changed
}

TEST(SkinnedBodyTest, DeformedCopyIsRebuiltOnlyWhenAWeightChanges) {
    World world;
    SkinnedBody& b = world.CreateObject("body").AddComponent<SkinnedBody>();
    b.SetMesh(OneTriangleWithShape());
    b.SetBlendShapeWeight(0, 50);
    const Mesh* first = b.DrawMesh().get();
    EXPECT_EQ(b.DrawMesh().get(), first);
    // Setting a weight to the value it already has must not count as a change, or the copy would
    // be rebuilt on frames where nothing moved.
    b.SetBlendShapeWeight(0, 50);
    EXPECT_EQ(b.DrawMesh().get(), first);
    b.SetBlendShapeWeight(0, 60);
    EXPECT_NE(b.DrawMesh().get(), first);
}

TEST(SkinnedBodyTest, AuthoredShapeSwellsAPrimitiveAwayFromItsCentre) {
    World world;
    SkinnedBody& b = world.CreateObject("body").AddComponent<SkinnedBody>();
    // No SetMesh here: the body gets only a mesh name and a shape given as a scale per axis, and
    // must answer index queries from those.
    b.meshName = "cube";
    b.shapes.push_back({"muscles", Vec3(2, 1, 1)});
    EXPECT_EQ(b.BlendShapeIndex("muscles"), 0);
    EXPECT_EQ(b.BlendShapeIndex("other"), -1);
    b.SetBlendShapeWeight(0, 100);
    // At full weight the factors (2, 1, 1) apply whole: the cube, 1 wide, becomes 2 wide and stays
    // 1 high.
    EXPECT_NEAR(b.DrawMesh()->bounds.size().x, 2.0f, 1e-5);
    EXPECT_NEAR(b.DrawMesh()->bounds.size().y, 1.0f, 1e-5);
    // The authored shape belongs to this body, so the built-in cube must not have gained it.
    EXPECT_EQ(MeshFactory::Builtin("cube")->blendShapes.size(), 0u);
}

}  // namespace
}  // namespace engine
