// One frame of each world at its level start, without the overlays, as a player first sees
// it: its own sky above, its own water below, its props standing beside the path and never
// in front of it, and the level-completed screen's picture of that world in the same colours.
// The frames are kept as <build>/screenshots/environment_<world>.png.
#include "ShotSupport.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/Screen.h"
#include "engine/render/WaterSurface.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Canvas.h"
#include "game/session/Session.h"
#include "game/level/EnvironmentScenery.h"
#include "game/level/EnvironmentStyle.h"
#include "game/player/PlayerController.h"
#include "game/track/SegmentRegistry.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "support/TempDir.h"

#include <array>

namespace {

using namespace engine;

constexpr int kW = 540, kH = 960;

// Distance of a colour from the straight ramp between two colours, channel units.
float RampDistance(const shot::Rgb& c, const Color& a, const Color& b) {
    Vec3 p(c.r, c.g, c.b), A = Vec3(a.r, a.g, a.b) * 255.0f, B = Vec3(b.r, b.g, b.b) * 255.0f;
    Vec3 ab = B - A;
    float t = math::Clamp01(glm::dot(p - A, ab) / std::max(glm::dot(ab, ab), 1e-6f));
    return glm::length(p - (A + ab * t));
}
float WaterDistance(const shot::Rgb& c, const WaterSurface& w) {
    return std::min(RampDistance(c, w.shallowColor, w.deepColor), RampDistance(c, w.deepColor, w.horizonColor));
}

using Mean = Vec3;
Mean MeanOf(int x0, int y0, int x1, int y1, const std::function<shot::Rgb(int, int)>& at) {
    Vec3 sum(0.0f);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n) {
            shot::Rgb c = at(x, y);
            sum += Vec3(c.r, c.g, c.b);
        }
    return n ? sum / float(n) : sum;
}
int Nearest(const Mean& m, const std::vector<Mean>& of) {
    int best = 0;
    for (int i = 1; i < int(of.size()); ++i)
        if (glm::length(m - of[std::size_t(i)]) < glm::length(m - of[std::size_t(best)])) best = i;
    return best;
}

struct World3 {
    int saved;
    game::Environment env;
    const char* name;
};
const World3 kWorlds[] = {{3, game::Environment::punchIslands, "punch_islands"},
                          {13, game::Environment::desertOfPower, "desert_of_power"},
                          {23, game::Environment::forsetOfMight, "forest_of_might"}};

// A run's session options starting at saved level `level`.
game::SessionOptions SavedLevel(int level) {
    game::SessionOptions options;
    options.savedLevel = level;
    return options;
}

// The regions compared between a frame and a picture: the sky's top band and the water at
// the lower left and right, as fractions of the width and height from the bottom.
constexpr float kSkyFrom = 0.85f;
constexpr float kWaterFrom = 0.12f, kWaterTo = 0.35f, kWaterSide = 0.18f;

}  // namespace

TEST(EnvironmentShot, EachWorldShowsItsSkyItsWaterAndItsPropsBesideThePath) {
    const std::filesystem::path content = std::filesystem::path(FF_SOURCE_DIR) / "content";
    shot::Renderer renderer(kW, kH, content);
    if (!renderer.Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer.why();
    std::vector<Mean> skies, waters;
    std::vector<std::string> pictures;
    for (const World3& w : kWorlds) {
        SCOPED_TRACE(w.name);
        testsupport::TempDir data;
        HeadlessRunner runner(app::LevelRunnerSettings(content, data.path(), SavedLevel(w.saved)));
        World& world = runner.world();
        world.Service<Screen>().SetSize(kW, kH);
        ASSERT_TRUE(runner.Load()) << (runner.errors().empty() ? "" : runner.errors().front());
        runner.Frames(3);
        for (Canvas* canvas : world.FindAll<Canvas>(true)) canvas->SetEnabled(false);
        auto* style = world.FindFirst<game::EnvironmentStyle>();
        auto* scenery = world.FindFirst<game::EnvironmentScenery>();
        auto* water = world.FindFirst<WaterSurface>();
        auto* bar = world.FindFirst<game::EnvironmentProgressionBar>(true);
        ASSERT_TRUE(style && style->CurrentLook() && scenery && water && bar);
        ASSERT_EQ(style->environment(), w.env);
        ASSERT_FALSE(scenery->props().empty());
        pictures.push_back(bar->enviromentsSprites.at(std::size_t(w.env)));

        shot::Image img = renderer.Render(world);
        shot::Keep(img, std::string("environment_") + w.name);
        RecordProperty(std::string("drawCalls_") + w.name, renderer.scene().lastFrame().drawCalls);
        EXPECT_LE(renderer.scene().lastFrame().drawCalls, 30) << "props batch with the level's own meshes";

        const game::EnvironmentStyle::Look& look = *style->CurrentLook();
        EXPECT_GT(img.Fraction(0, int(kH * kSkyFrom), kW, kH,
                               [&](const shot::Rgb& c) { return RampDistance(c, look.skyTopColor, look.skyHorizonColor) < 30; }),
                  0.9)
            << "the world's sky fills the top of the frame";
        auto isWater = [&](const shot::Rgb& c) { return WaterDistance(c, *water) < 45; };
        const int wy0 = int(kH * kWaterFrom), wy1 = int(kH * kWaterTo), side = int(kW * kWaterSide);
        EXPECT_GT(img.Fraction(0, wy0, side, wy1, isWater), 0.6) << "its water at the lower left";
        EXPECT_GT(img.Fraction(kW - side, wy0, kW, wy1, isWater), 0.6) << "and at the lower right";
        auto at = [&](int x, int y) { return img.At(x, y); };
        skies.push_back(MeanOf(0, int(kH * kSkyFrom), kW, kH, at));
        waters.push_back((MeanOf(0, wy0, side, wy1, at) + MeanOf(kW - side, wy0, kW, wy1, at)) * 0.5f);

        // The same frame without the props: what they cover is theirs alone.
        scenery->object().SetActive(false);
        shot::Image bare = renderer.Render(world);
        scenery->object().SetActive(true);
        int changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (img.At(x, y).DistanceTo(bare.At(x, y)) > 24) ++changed;
        EXPECT_GT(changed, kW * kH / 50) << "the props show (over 2% of the frame)";
        Camera* camera = Camera::Main(world);
        ASSERT_TRUE(camera);
        auto* segments = &world.Service<game::SegmentRegistry>();
        ASSERT_TRUE(segments->isOpen());
        int pathPoints = 0, covered = 0;
        for (int s = 0; s < segments->segmentCount(); ++s)
            for (int k = 0; k <= 20; ++k) {
                const Vec3 p = camera->WorldToScreenPoint(segments->GetSplineByIndex(s)->EvaluatePosition(k / 20.0) + Vec3(0, 0.05f, 0),
                                                          Vec2(kW, kH));
                if (p.z <= 0 || p.x < 0 || p.x >= kW || p.y < 0 || p.y >= kH) continue;
                ++pathPoints;
                if (img.At(int(p.x), int(p.y)).DistanceTo(bare.At(int(p.x), int(p.y))) > 8) ++covered;
            }
        EXPECT_GT(pathPoints, 40) << "the path ahead is in view";
        EXPECT_EQ(covered, 0) << "no prop stands in front of the path";
        auto* player = world.FindFirst<game::PlayerController>();
        ASSERT_TRUE(player);
        const Vec3 chest = camera->WorldToScreenPoint(player->transform().position() + Vec3(0, 1.3f, 0), Vec2(kW, kH));
        EXPECT_EQ(img.At(int(chest.x), int(chest.y)).DistanceTo(bare.At(int(chest.x), int(chest.y))), 0) << "nor in front of the player";
    }

    // Three looks a player tells apart at a glance.
    for (std::size_t a = 0; a < 3; ++a)
        for (std::size_t b = a + 1; b < 3; ++b) {
            EXPECT_GT(glm::length(skies[a] - skies[b]), 40.0f) << kWorlds[a].name << " and " << kWorlds[b].name << ": skies";
            EXPECT_GT(glm::length(waters[a] - waters[b]), 25.0f) << kWorlds[a].name << " and " << kWorlds[b].name << ": water";
        }

    // The completed screen's picture of each world is of that world: its sky and water are
    // nearest to that world's frame (a stale picture after a look changed, or pictures in the
    // wrong order, fail here).
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(pictures[i]);
        const Picture& found = PictureLibrary::Shared().Find(pictures[i]);
        ASSERT_GE(found.image, 0) << "a picture file";
        const PictureImage& p = PictureLibrary::Shared().images()[std::size_t(found.image)];
        // Rows from the top in the file; the regions are given from the bottom.
        auto at = [&](int x, int y) {
            const uint8_t* px = &p.rgba[(std::size_t(p.height - 1 - y) * std::size_t(p.width) + std::size_t(x)) * 4];
            return shot::Rgb{px[0], px[1], px[2]};
        };
        const int wy0 = int(p.height * kWaterFrom), wy1 = int(p.height * kWaterTo), side = int(p.width * kWaterSide);
        EXPECT_EQ(Nearest(MeanOf(0, int(p.height * kSkyFrom), p.width, p.height, at), skies), int(i)) << "its sky";
        EXPECT_EQ(Nearest((MeanOf(0, wy0, side, wy1, at) + MeanOf(p.width - side, wy0, p.width, wy1, at)) * 0.5f, waters), int(i))
            << "its water";
    }
}
