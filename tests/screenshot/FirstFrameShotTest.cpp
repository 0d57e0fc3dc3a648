// The picture `flexfling shot` takes with no steps: the level's first frame, as `play` shows
// it first — the path and the player in view, and a single prompt (the tutorial's).
#include "ShotSupport.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"
#include "game/session/Session.h"
#include "game/player/PlayerController.h"
#include "game/track/SegmentRegistry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr int kW = 540, kH = 960;

TEST(FirstFrameShot, ShowsThePathThePlayerAndOnePrompt) {
    const std::filesystem::path content = std::filesystem::path(FF_SOURCE_DIR) / "content";
    shot::Renderer renderer(kW, kH, content);
    if (!renderer.Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer.why();
    testsupport::TempDir data;
    engine::HeadlessRunner run(app::LevelRunnerSettings(content, data.path(), [&] { game::SessionOptions o; o.savedLevel = 0; return o; }()));
    run.world().Service<engine::Screen>().SetSize(kW, kH);
    const bool loaded = run.Load();
    ASSERT_TRUE(loaded);
    run.Frame();  // what the shot command runs when it is given no steps
    shot::Image img = renderer.Render(run.world());
    shot::Keep(img, "first_frame");

    const engine::Camera* camera = engine::Camera::Main(run.world());
    auto onScreen = [&](engine::Vec3 p) { return camera->WorldToScreenPoint(p, engine::Vec2(kW, kH)); };
    auto inside = [](engine::Vec3 p) { return p.z > 0 && p.x >= 0 && p.x < kW && p.y >= 0 && p.y < kH; };
    const game::SegmentRegistry* path = &run.world().Service<game::SegmentRegistry>();
    ASSERT_TRUE(path->GetSplineByIndex(0)) << "the level is generated";
    const engine::Vec3 ahead = onScreen(path->GetSplineByIndex(0)->EvaluatePosition(0.6));
    EXPECT_TRUE(inside(ahead)) << "the first segment is in view";
    const game::PlayerController* player = run.world().FindFirst<game::PlayerController>();
    const engine::Vec3 chest = onScreen(player->transform().position() + engine::Vec3(0, 1.3f, 0));
    ASSERT_TRUE(inside(chest));
    EXPECT_LT(chest.y, ahead.y) << "he stands below the way ahead";

    // Exactly one prompt among the start hint and the tutorial's texts.
    int prompts = 0;
    for (const char* name : {"Hint", "HoldText", "ReleaseText"}) {
        const engine::Object* o = run.world().FindObject(name);
        ASSERT_TRUE(o) << name;
        const engine::Canvas* canvas = o->GetComponentInParent<engine::Canvas>();
        prompts += o->activeInHierarchy() && canvas && canvas->visible();
    }
    EXPECT_EQ(prompts, 1);
}

}  // namespace
