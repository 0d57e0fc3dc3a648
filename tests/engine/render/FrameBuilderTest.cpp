// The scene part of the draw list: what is drawn, how it is batched, what each instance carries.
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/SkinnedBody.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

class FrameBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object& cam = world.CreateObject("camera");
        cam.transform().SetPosition(Vec3(0, 0, -10));
        cam.AddComponent<Camera>();
    }
    MeshRenderer& Add(const MeshPtr& mesh, const Color& c = Color(1, 1, 1), const Vec3& at = Vec3(0.0f)) {
        Object& o = world.CreateObject("thing");
        o.transform().SetPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(mesh);
        r.color = c;
        return r;
    }
    const DrawList& Build() {
        builder.Build(world, 540, 960, list);
        backend.Render(list);
        return list;
    }

    World world;
    FrameBuilder builder;
    DrawList list;
    NullBackend backend;
};

TEST_F(FrameBuilderTest, RenderersSharingAMeshAreOneDrawWhateverTheirNumberAndColour) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (int i = 0; i < 50; ++i) Add(cube, Color(float(i) / 50.0f, 0, 0), Vec3(float(i), 0, 0));
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_FALSE(list.batches[0].merged);
    EXPECT_EQ(list.batches[0].instanceCount, 50u);
    EXPECT_EQ(backend.lastFrame().drawCalls, 2);  // the sky and the cubes
    // Each instance keeps its own colour and placement.
    EXPECT_FLOAT_EQ(list.instances[10].color.x, 10.0f / 50.0f);
    EXPECT_FLOAT_EQ(list.instances[10].position().x, 10.0f);
}

TEST_F(FrameBuilderTest, MeshesUsedOnceAreMergedIntoOneDraw) {
    for (int i = 0; i < 300; ++i) Add(MeshFactory::Box(Vec3(0.2f + 0.001f * float(i))));  // 300 distinct fragments
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (int i = 0; i < 40; ++i) Add(cube);
    for (int i = 0; i < 20; ++i) Add(MeshFactory::Builtin("sphere"));
    Build();
    ASSERT_EQ(list.batches.size(), 3u);
    int merged = 0;
    for (const MeshBatch& b : list.batches)
        if (b.merged) { ++merged; EXPECT_EQ(b.meshCount, 300u); EXPECT_EQ(b.instanceCount, 300u); }
    EXPECT_EQ(merged, 1);
    EXPECT_LE(backend.lastFrame().drawCalls, 30);
}

TEST_F(FrameBuilderTest, PropertyBlockColourTravelsPerInstanceWithoutSplittingTheBatch) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    MeshRenderer& a = Add(cube, Color(1, 0, 0));
    MeshRenderer& b = Add(cube, Color(1, 0, 0));
    b.SetPropertyColor("_BaseColor", Color(0, 1, 0));
    MeshRenderer& c = Add(cube, Color(1, 0, 0));
    c.material().color = Color(0, 0, 1);  // its own instance
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_FALSE(a.hasOwnMaterial());
    EXPECT_FALSE(b.hasOwnMaterial());
    // Opaque: the alpha carries the smoothness (the default, 0.3).
    EXPECT_EQ(list.instances[0].color, Vec4(1, 0, 0, 0.3f));
    EXPECT_EQ(list.instances[1].color, Vec4(0, 1, 0, 0.3f));
    EXPECT_EQ(list.instances[2].color, Vec4(0, 0, 1, 0.3f));
}

TEST_F(FrameBuilderTest, DrawStateSplitsBatchesAndTransparentOnesComeLastFarToNear) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    Add(cube, Color(1, 1, 1));
    Add(cube, Color(1, 1, 1)).shader = Shading::unlit;
    Add(cube, Color(1, 1, 1, 0.5f), Vec3(0, 0, 1));
    Add(cube, Color(1, 1, 1, 0.5f), Vec3(0, 0, 20));
    Add(cube, Color(1, 1, 1));
    Add(cube, Color(1, 1, 1)).shader = Shading::unlit;
    Build();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_EQ(list.batches[0].shading, Shading::lit);
    EXPECT_EQ(list.batches[1].shading, Shading::unlit);
    const MeshBatch& t = list.batches[2];
    ASSERT_TRUE(t.transparent);
    EXPECT_GT(list.instances[t.firstInstance].position().z, list.instances[t.firstInstance + 1].position().z);
}

TEST_F(FrameBuilderTest, ASmoothnessThatIsNotANumberDrawsAsZero) {
    // Batches are sorted by draw state; a NaN would break that order (undefined behaviour in
    // the sort), so it is taken as 0 and batches with a plain 0.
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (int i = 0; i < 40; ++i) {
        MeshRenderer& r = Add(cube, Color(1, 1, 1), Vec3(float(i), 0, 0));
        r.smoothness = i % 2 ? std::numeric_limits<float>::quiet_NaN() : (i % 4 ? 0.0f : -0.0f);
    }
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].instanceCount, 40u);
    for (const DrawInstance& d : list.instances) EXPECT_EQ(d.color.w, 0.0f);
}

TEST_F(FrameBuilderTest, OpaqueSurfacesOfEverySmoothnessDrawTogetherSeeThroughOnesApart) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (float s : {0.1f, 0.5f, 0.9f}) Add(cube).smoothness = s;
    for (float s : {0.1f, 0.9f}) Add(cube, Color(1, 1, 1, 0.5f)).smoothness = s;
    Build();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_FALSE(list.batches[0].transparent);
    EXPECT_EQ(list.batches[0].instanceCount, 3u);
    EXPECT_EQ(list.batches[0].smoothness, -1.0f);
    EXPECT_FLOAT_EQ(list.instances[list.batches[0].firstInstance + 2].color.w, 0.9f);
    EXPECT_TRUE(list.batches[1].transparent && list.batches[2].transparent);
    EXPECT_FLOAT_EQ(list.batches[1].smoothness + list.batches[2].smoothness, 1.0f);
    EXPECT_FLOAT_EQ(list.instances[list.batches[1].firstInstance].color.w, 0.5f) << "alpha, not smoothness";
}

TEST_F(FrameBuilderTest, TransparentRenderersAtANaNPositionLeaveTheOthersSortedFarToNear) {
    // A broken transform somewhere in the scene: a NaN depth compares neither nearer nor
    // farther than anything, which would leave the far-to-near order of the rest unsorted.
    MeshPtr cube = MeshFactory::Builtin("cube");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 200; ++i) Add(cube, Color(1, 1, 1, 0.5f), i % 2 ? Vec3(0, 0, float(i % 7)) : Vec3(nan));
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    ASSERT_EQ(list.batches[0].instanceCount, 200u);
    float last = std::numeric_limits<float>::infinity();
    int outOfOrder = 0;
    for (const DrawInstance& d : list.instances) {
        float z = d.position().z;
        if (std::isnan(z)) continue;
        outOfOrder += z > last;
        last = z;
    }
    EXPECT_EQ(outOfOrder, 0);
}

// Small on screen, a built-in sphere draws its coarser stand-in; near, its full detail. A
// shaped body never swaps its own shape for the plain stand-in.
TEST_F(FrameBuilderTest, SmallBuiltInSpheresDrawTheirCoarserStandIns) {
    MeshPtr sphere = MeshFactory::Builtin("sphere");
    ASSERT_TRUE(sphere->coarser && sphere->coarser->coarser);
    const Mesh* coarse = sphere->coarser.get();
    const Mesh* coarsest = sphere->coarser->coarser.get();
    ASSERT_LT(coarse->triangleCount(), sphere->triangleCount());
    ASSERT_LT(coarsest->triangleCount(), coarse->triangleCount());
    // At 60 degrees of view and 960 pixels of height, a unit at distance d is 831 / d pixels:
    // the sphere's radius of 0.5 is 12 pixels at about 35 units and 4 pixels at about 104.
    Add(sphere, Color(1, 1, 1), Vec3(0, 0, 10));    // 20 units away: 21 pixels
    Add(sphere, Color(1, 1, 1), Vec3(0, 0, 50));    // 60 units away: 6.9 pixels
    Add(sphere, Color(1, 1, 1), Vec3(2, 0, 50));
    Add(sphere, Color(1, 1, 1), Vec3(0, 0, 140));   // 150 units away: 2.8 pixels
    Object& shaped = world.CreateObject("muscle");
    shaped.transform().SetPosition(Vec3(0, 0, 50));
    SkinnedBody& body = shaped.AddComponent<SkinnedBody>();
    body.meshName = "sphere";
    body.shapes.push_back({"swell", Vec3(2.0f, 1.0f, 1.0f)});
    body.SetBlendShapeWeight(0, 100.0f);
    Build();
    std::vector<const Mesh*> drawn;
    for (const MeshBatch& b : list.batches)
        for (uint32_t i = 0; i < b.meshCount; ++i) drawn.push_back(list.meshes[b.firstMesh + i].get());
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), sphere.get()), 1) << "the near one: merged with the others used once";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), coarse), 1) << "the two further ones, instanced";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), coarsest), 1) << "the furthest one";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), body.DrawMesh().get()), 1) << "the shaped one keeps its shape";
    EXPECT_EQ(list.instances.size(), 5u);
}

TEST_F(FrameBuilderTest, HiddenRenderersAddNothing) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    Add(cube).SetEnabled(false);
    Add(cube).visible = false;
    Add(cube).object().SetActive(false);
    Add(nullptr);
    Build();
    EXPECT_TRUE(list.batches.empty());
    EXPECT_TRUE(list.instances.empty());
}

TEST_F(FrameBuilderTest, AuthoredMeshNameIsResolvedForCopies) {
    MeshRenderer& r = Add(nullptr);
    r.meshName = "cube";  // as a copy of a template carries it: the name, not the pointer
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.meshes[0], MeshFactory::Builtin("cube"));
}

TEST_F(FrameBuilderTest, WaterSurfaceColoursReachTheWaterDraw) {
    MeshRenderer& r = Add(MeshFactory::Builtin("plane"));
    WaterSurface& w = r.object().AddComponent<WaterSurface>();
    w.shallowColor = Color(0, 1, 0);
    w.deepColor = Color(0, 0, 1);
    w.horizonColor = Color(1, 0, 0);
    w.Apply();
    Build();
    EXPECT_TRUE(list.batches.empty());
    ASSERT_EQ(list.water.size(), 1u);
    EXPECT_EQ(list.water[0].shallow, Vec4(0, 1, 0, 1));
    EXPECT_EQ(list.water[0].deep, Vec4(0, 0, 1, 1));
    EXPECT_EQ(list.water[0].horizon, Vec4(1, 0, 0, 1));
}

TEST_F(FrameBuilderTest, WithoutACameraOnlyTheClearIsDrawn) {
    world.FindFirst<Camera>()->SetEnabled(false);
    Add(MeshFactory::Builtin("cube"));
    Build();
    EXPECT_FALSE(list.hasCamera);
    EXPECT_EQ(backend.lastFrame().drawCalls, 0);
}

}  // namespace
}  // namespace engine
