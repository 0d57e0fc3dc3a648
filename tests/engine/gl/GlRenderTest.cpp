// Offscreen rendering on a real GL ES 3.0 context (Mesa llvmpipe through EGL surfaceless).
// Checks coarse facts of the image, not exact pixels. Skipped when no context can be made.
#include "engine/EngineTypes.h"
#include "engine/content/ContentLibrary.h"
#include "engine/render/Atmosphere.h"
#include "engine/render/Camera.h"
#include "engine/render/DirectionalLight.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/gl/GlBackend.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

#include <gtest/gtest.h>

#include <filesystem>

// Mesa keeps some driver state for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libGLX_mesa\n"
           "leak:libdrm\nleak:libSDL2\n";
}

namespace engine {
namespace {

constexpr int kW = 90, kH = 160;

struct Rgb {
    int r, g, b;
};

class GlRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ctx_ = OffscreenContext::Create(kW, kH, &error);
        if (!ctx_) GTEST_SKIP() << error;
        ASSERT_TRUE(backend_.Init(&error)) << error;
        world_.Service<Screen>().SetSize(kW, kH);
        Object& cam = world_.CreateObject("camera");
        cam.transform().SetPosition(Vec3(0, 1, -6));
        camera_ = &cam.AddComponent<Camera>();
        Atmosphere& a = world_.CreateObject("atmosphere").AddComponent<Atmosphere>();
        a.skyTopColor = Color(0.1f, 0.2f, 0.9f);
        a.skyHorizonColor = Color(0.7f, 0.8f, 1.0f);
        a.fog = false;
    }

    void Render() {
        ctx_->Bind();
        frame_.Build(world_, kW, kH, list_);
        overlay_.Build(world_, kW, kH, list_);
        backend_.Render(list_);
        pixels_ = ctx_->ReadPixels();
    }
    // (x, y) with y from the bottom, as the pointer and the overlays count.
    Rgb At(int x, int y) const {
        const uint8_t* p = &pixels_[(std::size_t(y) * kW + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    MeshRenderer& AddCube(const Vec3& at, const Color& c, Shading shader = Shading::unlit) {
        Object& o = world_.CreateObject("cube");
        o.transform().SetPosition(at);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.SetMesh(MeshFactory::Builtin("cube"));
        r.shader = shader;
        r.color = c;
        return r;
    }

    std::unique_ptr<OffscreenContext> ctx_;
    GlBackend backend_;
    World world_;
    Camera* camera_ = nullptr;
    FrameBuilder frame_;
    OverlayBuilder overlay_;
    DrawList list_;
    std::vector<uint8_t> pixels_;
};

TEST_F(GlRender, SkyGradientAboveAndCubeWhereExpected) {
    AddCube(Vec3(0, 1, 0), Color(1, 0, 0));
    Render();
    Rgb centre = At(kW / 2, kH / 2);
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.g, 20);
    EXPECT_LT(centre.b, 20);
    // The top of the frame looks up into the sky: bluer and darker than at the horizon.
    Rgb top = At(kW / 2, kH - 1), mid = At(2, kH / 2);
    EXPECT_GT(top.b, top.r + 40);
    EXPECT_LT(top.r, mid.r);
    EXPECT_EQ(backend_.lastFrame().drawCalls, list_.PlannedDrawCalls());
}

TEST_F(GlRender, LitFacesTowardTheSunAreBrighterThanShadedOnes) {
    // Looking down at a white cube lit from straight above: its top face beats its side.
    camera_->transform().SetPositionAndRotation(Vec3(0, 4, -4), math::Euler(45, 0, 0));
    Object& sun = world_.CreateObject("sun");
    sun.transform().SetRotation(math::Euler(90, 0, 0));  // forward points down
    sun.AddComponent<DirectionalLight>();
    MeshRenderer& r = AddCube(Vec3(0, 0, 0), Color(1, 1, 1), Shading::lit);
    r.transform().SetLocalScale(Vec3(2.0f));
    r.smoothness = 0.0f;
    Render();
    Vec3 topFace = camera_->WorldToScreenPoint(Vec3(0, 1, 0.3f));
    Vec3 frontFace = camera_->WorldToScreenPoint(Vec3(0, -0.4f, -1));
    Rgb top = At(int(topFace.x), int(topFace.y)), front = At(int(frontFace.x), int(frontFace.y));
    EXPECT_GT(top.r, front.r + 40);
}

TEST_F(GlRender, ManyCubesSharingAMeshAreOneDrawCall) {
    for (int i = 0; i < 200; ++i) AddCube(Vec3(float(i % 20) * 0.3f - 3.0f, float(i / 20) * 0.3f, 4), Color(0, 1, 0));
    Render();
    EXPECT_EQ(backend_.lastFrame().drawCalls, 2);  // sky + one instanced batch
    EXPECT_EQ(backend_.lastFrame().instances, 200);
}

TEST_F(GlRender, MergedMeshesDrawWithTheirOwnPlacementAndColour) {
    // Two different meshes used once each: merged into one draw, each at its own place.
    MeshRenderer& left = AddCube(Vec3(-1.5f, 1, 0), Color(1, 0, 0));
    left.SetMesh(MeshFactory::Box(Vec3(1.0f)));
    MeshRenderer& right = AddCube(Vec3(1.5f, 1, 0), Color(0, 0, 1));
    right.SetMesh(MeshFactory::Sphere(0.6f));
    Render();
    ASSERT_EQ(list_.batches.size(), 1u);
    EXPECT_TRUE(list_.batches[0].merged);
    Vec3 l = camera_->WorldToScreenPoint(Vec3(-1.5f, 1, 0)), r = camera_->WorldToScreenPoint(Vec3(1.5f, 1, 0));
    Rgb lp = At(int(l.x), int(l.y)), rp = At(int(r.x), int(r.y));
    EXPECT_GT(lp.r, 240);
    EXPECT_LT(lp.b, 20);
    EXPECT_GT(rp.b, 240);
    EXPECT_LT(rp.r, 20);
}

TEST_F(GlRender, WaterShowsShallowNearAndHorizonFar) {
    camera_->transform().SetPositionAndRotation(Vec3(0, 3, -10), math::Euler(12, 0, 0));
    Object& water = world_.CreateObject("water");
    MeshRenderer& r = water.AddComponent<MeshRenderer>();
    r.SetMesh(MeshFactory::Plane(400.0f, 8));
    WaterSurface& w = water.AddComponent<WaterSurface>();
    w.shallowColor = Color(0, 1, 0);
    w.deepColor = Color(0, 0, 1);
    w.horizonColor = Color(1, 0, 0);
    w.deepDistance = 8;
    w.horizonDistance = 60;
    w.waveHeight = 0;
    w.Apply();
    Render();
    Rgb near = At(kW / 2, 1);
    EXPECT_GT(near.g, near.r);
    EXPECT_GT(near.g, 60);
    // Just below the horizon the water has turned to the horizon colour.
    Vec3 far = camera_->WorldToScreenPoint(Vec3(0, 0, 150));
    Rgb farPx = At(kW / 2, int(far.y) - 1);
    EXPECT_GT(farPx.r, farPx.g + 60);
}

TEST_F(GlRender, OverlayImageFillShowsInProportion) {
    Object& canvasObj = world_.CreateObject("hud");
    canvasObj.AddComponent<Canvas>().referenceSize = Vec2(float(kW), float(kH));
    Object& bar = world_.CreateObject("bar", &canvasObj);
    UiRect& rect = bar.AddComponent<UiRect>();
    rect.anchor = Vec2(0.5f, 0.5f);
    rect.size = Vec2(80, 20);
    UiImage& img = bar.AddComponent<UiImage>();
    img.color = Color(1, 1, 0);
    img.fillMode = FillMode::horizontal;
    img.SetFillAmount(0.25f);
    Render();
    // The bar spans x 5..85; a quarter fill covers 5..25.
    Rgb filled = At(12, kH / 2), empty = At(60, kH / 2);
    EXPECT_GT(filled.r, 240);
    EXPECT_GT(filled.g, 240);
    EXPECT_LT(filled.b, 30);
    EXPECT_LT(empty.r, 240);  // sky shows through
}

TEST_F(GlRender, TextLabelPutsInkAtItsPlace) {
    Object& label = world_.CreateObject("label");
    label.transform().SetPosition(Vec3(0, 1, 0));
    TextLabel& t = label.AddComponent<TextLabel>();
    t.text = "MMMM";
    t.fontSize = 10;
    t.color = Color(0, 0, 0);
    Render();
    int dark = 0;
    for (int x = kW / 4; x < 3 * kW / 4; ++x) dark += At(x, kH / 2).r < 60 ? 1 : 0;
    EXPECT_GT(dark, 5);
}

// Labels among the world: hidden by a nearer translucent surface, hiding one behind them, under
// the overlays, outlined; a higher layer over a nearer lower label.
class GlLabels : public GlRender {
protected:
    TextLabel& Label(const Vec3& at, const Color& c, int layer = 0, const char* text = "MMMM") {
        Object& o = world_.CreateObject("label");
        o.transform().SetPosition(at);
        TextLabel& t = o.AddComponent<TextLabel>();
        t.text = text;
        t.fontSize = 10;
        t.color = c;
        t.layer = layer;
        return t;
    }
    // The pixels of the frame near white: a white label's ink.
    std::vector<std::pair<int, int>> WhiteInk() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (Rgb c = At(x, y); c.r > 235 && c.g > 235 && c.b > 235) out.emplace_back(x, y);
        return out;
    }
    // The mean colour of the pixels `at`.
    Vec3 Mean(const std::vector<std::pair<int, int>>& at) const {
        Vec3 sum(0.0f);
        for (auto [x, y] : at) {
            Rgb c = At(x, y);
            sum += Vec3(float(c.r), float(c.g), float(c.b));
        }
        return at.empty() ? sum : sum / float(at.size());
    }
};

TEST_F(GlLabels, ANearerTranslucentSurfaceCoversALabelAndALabelHidesOneBehindIt) {
    Label(Vec3(0, 1, 0), Color(1, 1, 1));
    Render();
    const auto ink = WhiteInk();
    ASSERT_GT(ink.size(), 20u) << "the label is drawn";
    // A translucent red panel between the eye and the label tints its letters.
    MeshRenderer& front = AddCube(Vec3(0, 1, -2), Color(1, 0, 0, 0.6f));
    front.transform().SetLocalScale(Vec3(3, 2, 0.1f));
    Render();
    Vec3 tinted = Mean(ink);
    EXPECT_GT(tinted.x, 200.0f);
    EXPECT_LT(tinted.y, 150.0f) << "the panel in front is drawn over the label";
    // The same panel behind the label leaves its letters white.
    front.transform().SetPosition(Vec3(0, 1, 2));
    Render();
    EXPECT_GT(Mean(ink).y, 230.0f) << "the label hides the panel behind it";
    EXPECT_EQ(backend_.lastFrame().drawCalls, list_.PlannedDrawCalls());
}

TEST_F(GlLabels, OverlaysAreDrawnOverWorldLabels) {
    Label(Vec3(0, 1, 0), Color(1, 1, 1));
    Render();
    const auto ink = WhiteInk();
    ASSERT_GT(ink.size(), 20u);
    Object& canvasObj = world_.CreateObject("dim");
    canvasObj.AddComponent<Canvas>().referenceSize = Vec2(float(kW), float(kH));
    Object& dim = world_.CreateObject("backdrop", &canvasObj);
    UiRect& rect = dim.AddComponent<UiRect>();
    rect.anchor = Vec2(0.5f);
    rect.stretchWidth = rect.stretchHeight = true;
    dim.AddComponent<UiImage>().color = Color(0, 0, 0, 0.75f);
    Render();
    EXPECT_LT(Mean(ink).x, 90.0f) << "the screen's dim darkens the label like the rest of the world";
}

TEST_F(GlLabels, WhiteLettersOnWhiteReadByTheirDarkOutline) {
    MeshRenderer& wall = AddCube(Vec3(0, 1, 3), Color(1, 1, 1));
    wall.transform().SetLocalScale(Vec3(8, 8, 0.1f));
    Render();
    int darkBefore = 0;
    for (int y = kH / 3; y < 2 * kH / 3; ++y)
        for (int x = 0; x < kW; ++x) darkBefore += At(x, y).r < 120;
    Label(Vec3(0, 1, 0), Color(1, 1, 1));
    Render();
    int dark = 0;
    for (int y = kH / 3; y < 2 * kH / 3; ++y)
        for (int x = 0; x < kW; ++x) dark += At(x, y).r < 120;
    EXPECT_EQ(darkBefore, 0);
    EXPECT_GT(dark, 20) << "the outline around the letters";
}

TEST_F(GlLabels, AHigherLayerLabelIsDrawnOverANearerLowerOne) {
    Label(Vec3(0, 1, 0), Color(1, 1, 1), 1);
    Render();
    const auto ink = WhiteInk();
    ASSERT_GT(ink.size(), 20u);
    Label(Vec3(0.1f, 1, -1), Color(1, 0, 0), 0, "WWWW");  // nearer, over the same place
    Render();
    Vec3 c = Mean(ink);
    EXPECT_GT(c.y, 215.0f) << "the higher layer's letters stay white where the nearer label lies";
}

TEST_F(GlRender, WritesAReadablePng) {
    AddCube(Vec3(0, 1, 0), Color(1, 0, 0));
    Render();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "ff_gl_render_test.png";
    std::string error;
    ASSERT_TRUE(WritePng(out.string(), kW, kH, pixels_.data(), true, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(out), 100u);
    std::filesystem::remove(out);
}

// The demo scene of this folder, loaded from content as the game loads its own: the water fills
// the lower part of the frame, the path runs up the middle, the HUD bar sits at the top.
TEST(GlScene, DemoSceneFromContentShowsWaterPathAndHud) {
    constexpr int w = 270, h = 480;
    std::string error;
    auto ctx = OffscreenContext::Create(w, h, &error);
    if (!ctx) GTEST_SKIP() << error;
    RegisterEngineTypes(TypeRegistry::Global());
    ContentLibrary content(std::string(FF_SOURCE_DIR) + "/tests/engine/gl/fixtures/content");
    World world;
    world.Service<Screen>().SetSize(w, h);
    ASSERT_TRUE(content.LoadScene(world, "scenes/level")) << (content.errors().empty() ? "" : content.errors()[0]);
    SceneRenderer renderer;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    RunFrame(world, 1.0f / 60.0f);
    ctx->Bind();
    renderer.Render(world, w, h);
    std::vector<uint8_t> px = ctx->ReadPixels();
    auto at = [&](int x, int y) {
        const uint8_t* p = &px[(std::size_t(y) * w + std::size_t(x)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    for (int x : {10, w - 10}) {  // both lower corners: water, blue over red
        Rgb water = at(x, 20);
        EXPECT_GT(water.b, water.r + 40) << x;
    }
    Rgb path = at(w / 2, h * 2 / 5);  // the deck just in front of the player: light and warm
    EXPECT_GT(path.r, 150);
    EXPECT_GE(path.r, path.b);
    // The bar: 360 x 34 reference pixels, 60 below the top, 60 % filled from the left.
    float s = float(w) / 540.0f;
    int barY = h - int((60 + 17) * s);
    Rgb filled = at(w / 2 - int(100 * s), barY), empty = at(w / 2 + int(120 * s), barY);
    EXPECT_GT(filled.r, 200);
    EXPECT_GT(filled.g, 160);
    EXPECT_LT(filled.b, 120);
    EXPECT_LT(empty.g, filled.g - 60);
    EXPECT_LE(renderer.lastFrame().drawCalls, 12);
}

}  // namespace
}  // namespace engine
