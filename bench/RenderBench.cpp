// Rendering costs: draw calls per frame, CPU time to build the draw lists, and offscreen
// frame time at 540 x 960 on whatever GL ES 3.0 driver EGL finds (llvmpipe on a machine
// without a GPU), against a frame that only clears.
//
// The scene stands in for a level: a water plane, twelve deck segments, 300 fracture
// fragments (each its own mesh), 40 multiplier cubes, 10 characters of primitive parts with
// level labels, a confetti fountain and a HUD with a bar and two texts. "Collapse" moves every
// fragment each frame, as a shattering segment does.
// Counters: draw_calls (goal: at most 30, whatever the number of fragments), instances,
// triangles. The offscreen frame against the clear-only one is shown, no longer a goal: on
// llvmpipe any full-screen pass uses the ratio up; LevelFrameBench measures real level frames.
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Screen.h"
#include "engine/render/TextLabel.h"
#include "engine/render/WaterSurface.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace engine;

namespace {

constexpr int kW = 540, kH = 960;

MeshRenderer& Renderer(World& w, const char* name, const MeshPtr& mesh, const Vec3& at, const Vec3& scale,
                       const Color& c, Object* parent = nullptr) {
    Object& o = w.CreateObject(name, parent);
    o.transform().SetLocalPosition(at);
    o.transform().SetLocalScale(scale);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.SetMesh(mesh);
    r.color = c;
    return r;
}

UiRect& Element(World& w, Object& parent, Vec2 anchor, Vec2 offset, Vec2 size) {
    Object& o = w.CreateObject("ui", &parent);
    o.SetActive(false);
    UiRect& r = o.AddComponent<UiRect>();
    r.anchor = anchor;
    r.offset = offset;
    r.size = size;
    o.SetActive(true);
    return r;
}

struct LevelScene {
    World world;
    std::vector<Transform*> fragments;

    explicit LevelScene(int fragmentCount) {
        world.Service<Screen>().SetSize(kW, kH);
        Object& cam = world.CreateObject("camera");
        cam.transform().SetPositionAndRotation(Vec3(0, 7, -11), math::Euler(28, 0, 0));
        cam.AddComponent<Camera>();
        MeshRenderer& water = Renderer(world, "water", MeshFactory::Plane(10, 10), Vec3(0, -0.6f, 60), Vec3(40, 1, 40),
                                       Color());
        water.object().AddComponent<WaterSurface>();
        for (int s = 0; s < 12; ++s)
            Renderer(world, "deck", MeshFactory::Box(Vec3(3, 0.5f, 10 + 0.01f * float(s))), Vec3(0, -0.25f, 10.0f * float(s)),
                     Vec3(1), Color(0.9f, 0.85f, 0.7f));
        for (int i = 0; i < fragmentCount; ++i) {
            MeshRenderer& f = Renderer(world, "fragment", MeshFactory::Box(Vec3(0.3f + 0.0005f * float(i))),
                                       Vec3(float(i % 10) * 0.3f - 1.5f, -0.2f, float(i / 10) * 0.3f), Vec3(1),
                                       Color(0.9f, 0.85f, 0.7f));
            fragments.push_back(&f.transform());
        }
        MeshPtr cube = MeshFactory::Builtin("cube");
        for (int i = 0; i < 40; ++i)
            Renderer(world, "cube", cube, Vec3(float(i % 5) - 2.0f, 0.5f, 130.0f + float(i / 5) * 2.0f), Vec3(1),
                     math::HSVToRGB(float(i) / 40.0f, 0.7f, 1.0f));
        for (int e = 0; e < 10; ++e) {
            Object& body = world.CreateObject("enemy");
            body.transform().SetPosition(Vec3(float(e % 2) * 2.0f - 1.0f, 0, 5.0f + 8.0f * float(e)));
            Renderer(world, "torso", MeshFactory::Builtin("capsule"), Vec3(0, 1, 0), Vec3(0.8f, 0.9f, 0.5f),
                     Color(0.6f, 0.6f, 0.6f), &body);
            Renderer(world, "head", MeshFactory::Builtin("sphere"), Vec3(0, 2.2f, 0), Vec3(0.6f), Color(0.6f, 0.6f, 0.6f),
                     &body);
            for (int limb = 0; limb < 4; ++limb)
                Renderer(world, "limb", MeshFactory::Builtin("capsule"), Vec3(limb < 2 ? -0.6f : 0.6f, 1.2f, 0),
                         Vec3(0.25f, 0.4f, 0.25f), Color(0.6f, 0.6f, 0.6f), &body);
            Object& label = world.CreateObject("label", &body);
            label.transform().SetLocalPosition(Vec3(0, 3, 0));
            label.AddComponent<TextLabel>().text = std::to_string(e * 3 + 1) + " lv.";
        }
        Object& fx = world.CreateObject("confetti");
        ParticleEffect& p = fx.AddComponent<ParticleEffect>();
        p.preset = ParticlePreset::confetti;
        p.loop = true;
        for (int i = 0; i < 60; ++i) p.Simulate(1.0f / 60.0f);

        Object& hud = world.CreateObject("hud");
        hud.AddComponent<Canvas>();
        UiRect& back = Element(world, hud, Vec2(0.5f, 1), Vec2(0, -60), Vec2(360, 34));
        back.object().AddComponent<UiImage>().color = Color(0, 0, 0, 0.5f);
        UiRect& fill = Element(world, back.object(), Vec2(0.5f), Vec2(0.0f), Vec2(352, 26));
        UiImage& bar = fill.object().AddComponent<UiImage>();
        bar.fillMode = FillMode::horizontal;
        bar.SetFillAmount(0.6f);
        Element(world, hud, Vec2(0.5f, 0), Vec2(0, 120), Vec2(500, 120)).object().AddComponent<UiText>().text =
            "HOLD TO THROW";
        Element(world, hud, Vec2(1, 1), Vec2(-80, -120), Vec2(120, 40)).object().AddComponent<UiText>().text = "1234";
    }

    void Collapse(float t) {
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            Vec3 p = fragments[i]->localPosition();
            fragments[i]->SetLocalPosition(Vec3(p.x, -0.2f - 0.5f * t * float(i % 7), p.z));
        }
    }
};

// CPU side: building the scene and overlay lists for a frame; draw calls counted as the GL
// backend would issue them.
void BM_BuildDrawLists(benchmark::State& state) {
    LevelScene scene(static_cast<int>(state.range(0)));
    bool collapse = state.range(1) != 0;
    FrameBuilder frame;
    OverlayBuilder overlay;
    DrawList list;
    NullBackend backend;
    float t = 0;
    for (auto _ : state) {
        if (collapse) scene.Collapse(t += 1.0f / 60.0f);
        frame.Build(scene.world, kW, kH, list);
        overlay.Build(scene.world, kW, kH, list);
        backend.Render(list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["draw_calls"] = backend.lastFrame().drawCalls;
    state.counters["instances"] = backend.lastFrame().instances;
}
BENCHMARK(BM_BuildDrawLists)->ArgsProduct({{0, 300, 1000}, {0, 1}})->ArgNames({"fragments", "collapse"})
    ->Unit(benchmark::kMicrosecond);

std::unique_ptr<OffscreenContext>& Context() {
    static std::unique_ptr<OffscreenContext> ctx = [] {
        std::string error;
        auto c = OffscreenContext::Create(kW, kH, &error);
        if (!c) fprintf(stderr, "render bench: %s\n", error.c_str());
        return c;
    }();
    return ctx;
}

// A whole offscreen frame on the GPU driver (list building, drawing, waiting for it to finish).
void BM_OffscreenFrame(benchmark::State& state) {
    auto& ctx = Context();
    if (!ctx) { state.SkipWithError("no offscreen GL ES 3.0 context"); return; }
    ctx->Bind();
    LevelScene scene(300);
    SceneRenderer renderer;
    std::string error;
    if (!renderer.Init(&error)) { state.SkipWithError(error.c_str()); return; }
    float t = 0;
    for (auto _ : state) {
        scene.Collapse(t += 1.0f / 60.0f);
        renderer.Render(scene.world, kW, kH);
        ctx->Finish();
    }
    state.counters["draw_calls"] = renderer.lastFrame().drawCalls;
    state.counters["triangles"] = renderer.lastFrame().triangles;
    state.SetLabel(ctx->renderer());
}
BENCHMARK(BM_OffscreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a frame that only clears the same target.
void BM_OffscreenClearOnly(benchmark::State& state) {
    auto& ctx = Context();
    if (!ctx) { state.SkipWithError("no offscreen GL ES 3.0 context"); return; }
    ctx->Bind();
    GlBackend backend;
    std::string error;
    if (!backend.Init(&error)) { state.SkipWithError(error.c_str()); return; }
    DrawList list;
    list.width = kW;
    list.height = kH;
    for (auto _ : state) {
        backend.Render(list);
        ctx->Finish();
    }
}
BENCHMARK(BM_OffscreenClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
