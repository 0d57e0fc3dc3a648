// The scene part of the draw list: what is drawn, how it is batched, what each instance carries.
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/SkinnedBody.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Each test fills a World with objects, then calls Build, which has the FrameBuilder turn the
// scene into a DrawList and the NullBackend consume that list. Checks read either the list
// (batches, instances, meshes, water, text vertices) or the backend's counters for the last frame,
// so both are stale until Build has run. A batch refers to its instances and meshes by first index
// and count into the list's shared arrays. The label fixture further down adds text and finds each
// label's vertices again by colour, so colours must differ between the labels of a test.
class FrameBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object& cam = world.CreateObject("camera");
        cam.transform().SetPosition(Vec3(0, 0, -10));
        cam.AddComponent<Camera>();
    }
    // Returns the renderer so that a test can alter it before Build. Tests hold several of these
    // references across later Add calls, which relies on components keeping their address as the
    // world grows. A null mesh is allowed.
    MeshRenderer& Add(const MeshPtr& mesh, const Color& c = Color(1, 1, 1), const Vec3& at = Vec3(0.0f)) {
        Object& o = world.CreateObject("thing");
        o.transform().SetPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(mesh);
        r.color = c;
        return r;
    }
    // The backend must consume the list here, since lastFrame() is only meaningful after Render.
    // The 540 by 960 size is part of the expectations: the pixel sizes in the sphere test and the
    // projection in ScreenHeightOf assume it.
    const DrawList& Build() {
        builder.Build(world, 540, 960, list);
        backend.Render(list);
        return list;
    }

    // Declared first and so destroyed last, after the builder, list and backend that worked on its
    // objects.
    World world;
    FrameBuilder builder;
    DrawList list;
    NullBackend backend;
};

TEST_F(FrameBuilderTest, RenderersSharingAMeshAreOneDrawWhateverTheirNumberAndColour) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    // Colour and x both follow i, so instance 10 must carry red 0.2 and x 10. Indexing by i also
    // requires that instances of one batch keep the order in which they were added.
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
    // Each Box call makes a mesh of its own, with sides from 0.2 to 0.499, so none of the 300 can
    // be instanced with another. Builtin returns one shared mesh per name, which is why the cubes
    // and spheres below can be.
    for (int i = 0; i < 300; ++i) Add(MeshFactory::Box(Vec3(0.2f + 0.001f * float(i))));  // 300 distinct fragments
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (int i = 0; i < 40; ++i) Add(cube);
    for (int i = 0; i < 20; ++i) Add(MeshFactory::Builtin("sphere"));
    Build();
    ASSERT_EQ(list.batches.size(), 3u);
    int merged = 0;
    // Searches for the merged batch instead of indexing it, so the order of the three batches
    // stays free. In a merged batch every mesh has one instance, hence 300 for both counts.
    for (const MeshBatch& b : list.batches)
        if (b.merged) { ++merged; EXPECT_EQ(b.meshCount, 300u); EXPECT_EQ(b.instanceCount, 300u); }
    EXPECT_EQ(merged, 1);
    // A loose ceiling rather than an exact count: 360 renderers must not cost anywhere near 360
    // draws.
    EXPECT_LE(backend.lastFrame().drawCalls, 30);
}

TEST_F(FrameBuilderTest, PropertyBlockColourTravelsPerInstanceWithoutSplittingTheBatch) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    MeshRenderer& a = Add(cube, Color(1, 0, 0));
    MeshRenderer& b = Add(cube, Color(1, 0, 0));
    // The three cubes start out red and get their final colour by three routes: the renderer's
    // colour, a property block, and a material of their own. None of these may split the batch,
    // and the property block must not create a material either.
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
    // The nearer see-through cube is added first, 11 units from the camera against 30, so
    // insertion order would fail the far-to-near check below. The lit and unlit cubes are
    // interleaved for the same reason: batching has to regroup them.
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
    // Both cubes share one batch, so the order has to hold between instances inside it, not just
    // between batches.
    EXPECT_GT(list.instances[t.firstInstance].position().z, list.instances[t.firstInstance + 1].position().z);
}

TEST_F(FrameBuilderTest, ASmoothnessThatIsNotANumberDrawsAsZero) {
    // Batches are sorted by draw state; a NaN would break that order (undefined behaviour in
    // the sort), so it is taken as 0 and batches with a plain 0.
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (int i = 0; i < 40; ++i) {
        MeshRenderer& r = Add(cube, Color(1, 1, 1), Vec3(float(i), 0, 0));
        // Odd i gives NaN, multiples of 4 give -0, and the other even values give +0: 20, 10 and
        // 10 renderers. The two zeros differ in their bits but compare equal, so they must not
        // split the batch.
        r.smoothness = i % 2 ? std::numeric_limits<float>::quiet_NaN() : (i % 4 ? 0.0f : -0.0f);
    }
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    EXPECT_EQ(list.batches[0].instanceCount, 40u);
    // A NaN that slipped through would fail here, as it equals nothing; -0 passes as 0.
    for (const DrawInstance& d : list.instances) EXPECT_EQ(d.color.w, 0.0f);
}

TEST_F(FrameBuilderTest, OpaqueSurfacesOfEverySmoothnessDrawTogetherSeeThroughOnesApart) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    for (float s : {0.1f, 0.5f, 0.9f}) Add(cube).smoothness = s;
    // With transparency the instance's alpha is needed for opacity, so smoothness has to sit on
    // the batch, and two values make two batches.
    for (float s : {0.1f, 0.9f}) Add(cube, Color(1, 1, 1, 0.5f)).smoothness = s;
    Build();
    ASSERT_EQ(list.batches.size(), 3u);
    EXPECT_FALSE(list.batches[0].transparent);
    EXPECT_EQ(list.batches[0].instanceCount, 3u);
    // An opaque batch has no single smoothness, so it holds -1 and each instance carries its own
    // value in alpha.
    EXPECT_EQ(list.batches[0].smoothness, -1.0f);
    EXPECT_FLOAT_EQ(list.instances[list.batches[0].firstInstance + 2].color.w, 0.9f);
    EXPECT_TRUE(list.batches[1].transparent && list.batches[2].transparent);
    // The order of the two see-through batches is left open, so their sum is checked: 0.1 + 0.9
    // whichever comes first.
    EXPECT_FLOAT_EQ(list.batches[1].smoothness + list.batches[2].smoothness, 1.0f);
    EXPECT_FLOAT_EQ(list.instances[list.batches[1].firstInstance].color.w, 0.5f) << "alpha, not smoothness";
}

TEST_F(FrameBuilderTest, TransparentRenderersAtANaNPositionLeaveTheOthersSortedFarToNear) {
    // A broken transform somewhere in the scene: a NaN depth compares neither nearer nor
    // farther than anything, which would leave the far-to-near order of the rest unsorted.
    MeshPtr cube = MeshFactory::Builtin("cube");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Even i gets a NaN position. Odd i gets depths that run 1, 3, 5, 0, 2, 4, 6 and repeat, so
    // the 100 valid cubes start unsorted and mixed with 100 broken ones.
    for (int i = 0; i < 200; ++i) Add(cube, Color(1, 1, 1, 0.5f), i % 2 ? Vec3(0, 0, float(i % 7)) : Vec3(nan));
    Build();
    ASSERT_EQ(list.batches.size(), 1u);
    ASSERT_EQ(list.batches[0].instanceCount, 200u);
    // Starting at infinity lets the first valid depth pass whatever it is.
    float last = std::numeric_limits<float>::infinity();
    int outOfOrder = 0;
    for (const DrawInstance& d : list.instances) {
        float z = d.position().z;
        if (std::isnan(z)) continue;
        // Adds 1 when a cube is farther than the valid one before it. Equal depths are fine, and
        // they do occur, since only seven values are used.
        outOfOrder += z > last;
        last = z;
    }
    EXPECT_EQ(outOfOrder, 0);
}

// Small on screen, a built-in sphere draws its coarser stand-in; near, its full detail. A
// shaped body never swaps its own shape for the plain stand-in.
TEST_F(FrameBuilderTest, SmallBuiltInSpheresDrawTheirCoarserStandIns) {
    MeshPtr sphere = MeshFactory::Builtin("sphere");
    // Two coarser levels are needed, one for each of the size thresholds worked out below.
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
    // At 60 units this body is as small on screen as the spheres that switch to the coarser mesh,
    // so only its shape can keep it from switching.
    Object& shaped = world.CreateObject("muscle");
    shaped.transform().SetPosition(Vec3(0, 0, 50));
    SkinnedBody& body = shaped.AddComponent<SkinnedBody>();
    body.meshName = "sphere";
    body.shapes.push_back({"swell", Vec3(2.0f, 1.0f, 1.0f)});
    body.SetBlendShapeWeight(0, 100.0f);
    Build();
    std::vector<const Mesh*> drawn;
    // A merged batch spans several entries of list.meshes, an instanced one a single entry.
    // Gathering them all counts each mesh once per batch, so the two spheres at 60 units add their
    // coarse mesh once.
    for (const MeshBatch& b : list.batches)
        for (uint32_t i = 0; i < b.meshCount; ++i) drawn.push_back(list.meshes[b.firstMesh + i].get());
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), sphere.get()), 1) << "the near one: merged with the others used once";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), coarse), 1) << "the two further ones, instanced";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), coarsest), 1) << "the furthest one";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), body.DrawMesh().get()), 1) << "the shaped one keeps its shape";
    // Four spheres and the shaped body: instances are counted per renderer even where a mesh is
    // shared.
    EXPECT_EQ(list.instances.size(), 5u);
}

TEST_F(FrameBuilderTest, HiddenRenderersAddNothing) {
    MeshPtr cube = MeshFactory::Builtin("cube");
    // Four separate reasons to draw nothing: a disabled component, a cleared visible flag, an
    // inactive object, and no mesh at all. Instances are checked as well as batches, so that no
    // orphaned data is left in the list.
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
    // Comparing pointers works because Builtin hands out the same mesh for the same name.
    EXPECT_EQ(list.meshes[0], MeshFactory::Builtin("cube"));
}

TEST_F(FrameBuilderTest, WaterSurfaceColoursReachTheWaterDraw) {
    MeshRenderer& r = Add(MeshFactory::Builtin("plane"));
    WaterSurface& w = r.object().AddComponent<WaterSurface>();
    w.shallowColor = Color(0, 1, 0);
    w.deepColor = Color(0, 0, 1);
    w.horizonColor = Color(1, 0, 0);
    // Apply comes after the three colours are set and before Build, so it sees their final values.
    w.Apply();
    Build();
    // The plane must leave the ordinary batches, or it would be drawn twice: once as a mesh and
    // once as water.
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
    // Not even the sky is drawn, although the scene holds a visible cube.
    EXPECT_EQ(backend.lastFrame().drawCalls, 0);
}

// ---- labels ----

class LabelFrameTest : public FrameBuilderTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so the camera exists only if that is called
        // here. Skipping inside SetUp keeps the test body from running.
        FrameBuilderTest::SetUp();
        if (!Font::Default().loaded()) GTEST_SKIP() << "the game font is not in the build tree";
    }
    TextLabel& AddLabel(const char* text, const Vec3& at, const Color& c, int layer = 0) {
        Object& o = world.CreateObject(text);
        o.transform().SetPosition(at);
        TextLabel& t = o.AddComponent<TextLabel>();
        t.text = text;
        t.color = c;
        t.fontSize = 10;
        t.layer = layer;
        return t;
    }
    // The vertices of the label drawn in colour `rgb`: their indices and opacity.
    struct Run {
        // These values mean that no vertex matched. A last of 0 would satisfy an upper bound by
        // accident, so tests first assert that alpha is not negative.
        std::size_t first = SIZE_MAX, last = 0;
        float alpha = -1;
    };
    Run RunOf(const Vec3& rgb) const {
        Run r;
        for (std::size_t i = 0; i < list.textVertices.size(); ++i) {
            const TextVertex& v = list.textVertices[i];
            // Compares only rgb, because fading changes the alpha that is to be measured.
            if (glm::length(Vec3(v.color) - rgb) > 1e-4f) continue;
            r.first = std::min(r.first, i);
            r.last = i;
            // Keeps the alpha of the last matching vertex, which takes the label to have one
            // opacity throughout.
            r.alpha = v.color.a;
        }
        return r;
    }
    // On-screen height in pixels of the vertices of the label drawn in `rgb`.
    float ScreenHeightOf(const Vec3& rgb) const {
        const Camera& cam = *world.FindFirst<Camera>();
        // With no matching vertex the result is hugely negative, which a check for a height above
        // 0 catches.
        float lo = 1e9f, hi = -1e9f;
        for (const TextVertex& v : list.textVertices) {
            if (glm::length(Vec3(v.color) - rgb) > 1e-4f) continue;
            const float y = cam.WorldToScreenPoint(v.position, Vec2(540, 960)).y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        return hi - lo;
    }
};

TEST_F(LabelFrameTest, LabelsUnderAHigherLayerFadeWithTheirShareUnderItAndAreDrawnAfterTheOthers) {
    const Vec3 white(1, 1, 1), red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
    AddLabel("10 level", Vec3(0, 0, 0), Color(white.x, white.y, white.z), 1);  // the player's
    // At 9 units from the eye against the player's 10, this label would win by depth alone, so it
    // shows that the layer decides.
    TextLabel& under = AddLabel("5 lv.", Vec3(0.3f, 0, -1), Color(1, 0, 0));   // nearer, but under it
    AddLabel("+5", Vec3(6, 6, 0), Color(0, 1, 0));                             // apart
    TextLabel& edge = AddLabel("x2", Vec3(2.5f, 0, 0), Color(0, 0, 1));        // a corner under it
    Build();
    const Run player = RunOf(white), enemy = RunOf(red), gate = RunOf(green), corner = RunOf(blue);
    ASSERT_GE(gate.alpha, 0);
    ASSERT_GE(enemy.alpha, 0);
    ASSERT_GE(corner.alpha, 0);
    EXPECT_FLOAT_EQ(gate.alpha, 1.0f) << "a label apart keeps its opacity";
    EXPECT_LE(gate.last, list.overTextBegin) << "and is drawn among the world";
    EXPECT_FLOAT_EQ(enemy.alpha, under.fadeUnder) << "wholly under the higher label: faded fully";
    EXPECT_GT(corner.alpha, edge.fadeUnder) << "partly under it: faded in part";
    EXPECT_LT(corner.alpha, 1.0f);
    EXPECT_FLOAT_EQ(player.alpha, 1.0f);
    for (const Run& r : {enemy, corner, player}) EXPECT_GE(r.first, list.overTextBegin) << "drawn over the world's labels";
    // Vertex order is draw order here, so starting after the enemy's last vertex means being
    // painted over it.
    EXPECT_GT(player.first, enemy.last) << "the higher layer last, over the nearer lower label";
    EXPECT_EQ(backend.lastFrame().drawCalls, 1 + 3) << "the sky, the labels' depth and colour, the labels over them";
}

TEST_F(LabelFrameTest, AScreenSizedLabelKeepsItsHeightOnScreenWithinItsLimits) {
    const Vec3 near(1, 0, 0), mid(0, 1, 0), far(0, 0, 1), world_(1, 1, 0);
    auto sized = [&](const char* text, float z, const Vec3& rgb) -> TextLabel& {
        TextLabel& t = AddLabel(text, Vec3(0, 0, z), Color(rgb.x, rgb.y, rgb.z));
        t.screenHeight = 0.04f;
        t.minScreenScale = 0.5f;
        t.maxScreenScale = 3.0f;
        return t;
    };
    sized("1 lv.", 2, near);  // 12 units from the eye
    sized("2 lv.", 20, mid);  // 30
    sized("3 lv.", 290, far); // 300: more than three times its world size would be needed
    // Placed at the same depth as the middle label, so the ratio of their screen heights is the
    // scale that was applied.
    AddLabel("4 lv.", Vec3(0, 0, 20), Color(1, 1, 0));  // world-sized, for comparison
    Build();
    const float hNear = ScreenHeightOf(near), hMid = ScreenHeightOf(mid), hFar = ScreenHeightOf(far);
    ASSERT_GT(hNear, 0);
    // Without rescaling, the ratio would be about 12 / 30 = 0.4.
    EXPECT_NEAR(hMid / hNear, 1.0f, 0.02f) << "the same height on screen at 12 and 30 units";
    EXPECT_GT(ScreenHeightOf(mid), ScreenHeightOf(world_) * 1.2f) << "larger than its world size there";
    // Screen height goes as scale over distance. The far label gets at most 3 / 300 = 0.01 and the
    // near one at least 0.5 / 12 = 0.042, a ratio of at most 0.24, well below the half allowed.
    EXPECT_LT(hFar, hNear * 0.5f) << "no more than three times its world size far away";
    EXPECT_GT(hFar, 0);
}

}  // namespace
}  // namespace engine
