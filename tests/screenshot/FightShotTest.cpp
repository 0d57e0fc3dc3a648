// Fights and the final minigame of the real level scene, rendered offscreen as `flexfling
// shot` renders them: an enemy with his level label on the first segment, and the minigame's
// coloured cubes with the boss on his platform once the walk has begun.
#include "LevelSceneShot.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/WaterSurface.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/core/LevelConfig.h"
#include "game/level/CubeMultiplier.h"
#include "game/level/FinalMinigame.h"
#include "game/ui/Hud.h"
#include "support/TempDir.h"

#include <set>

namespace {

using namespace engine;

// The first level's script up to the minigame (saved level 0: the tutorial's first throw).
constexpr const char* kIntoTheMinigame =
    "throw 0.625; until OnPlayerPositionResetted; throw 0.70833; until OnPlayerPositionResetted;"
    "throw 0.60833; until OnPlayerPositionResetted; throw 0.3; until OnFinalMinigameTriggered";

class FightShot : public shot::LevelSceneShot {
protected:
    FightShot() : LevelSceneShot(0) {}
    bool IsWater(const shot::Rgb& c) {
        const WaterSurface* w = world().FindFirst<WaterSurface>();
        return w && (c.DistanceTo(shot::Rgb::From(w->shallowColor)) < 40 || c.DistanceTo(shot::Rgb::From(w->deepColor)) < 40);
    }
};

TEST_F(FightShot, AnEnemyStandsOnTheFirstSegmentWithHisLevelAboveHim) {
    runner_->Frames(3);
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "fights_enemy");
    auto* enemy = world().FindObject("Enemy0_0")->GetComponent<game::EnemyController>();
    ASSERT_TRUE(enemy);
    Vec3 chest = OnScreen(enemy->transform().position() + Vec3(0, 1.3f, 0));
    ASSERT_TRUE(Inside(chest)) << "the enemy is in view";
    EXPECT_FALSE(IsWater(img.At(int(chest.x), int(chest.y)))) << "and drawn there";

    ASSERT_EQ(enemy->levelText->text, "1 lv.");
    Vec3 label = OnScreen(enemy->levelText->transform().position());
    ASSERT_TRUE(Inside(label));
    EXPECT_GT(label.y, chest.y) << "above his head";
    auto white = [](const shot::Rgb& c) { return c.r > 215 && c.g > 215 && c.b > 215; };
    EXPECT_GT(img.Fraction(int(label.x) - 30, int(label.y) - 12, int(label.x) + 30, int(label.y) + 12, white), 0.05)
        << "the white label is drawn";
}

TEST_F(FightShot, TheMinigameShowsColouredCubesAndTheBossOnHisPlatform) {
    // The design's default counts: 15 cubes, 15 enemies and the boss.
    auto* config = runner_->content().Template("levels/level_01")->GetComponent<game::LevelConfig>();
    ASSERT_TRUE(config);
    config->numberOfSmallEnemies = 10;
    config->numberOfBigEnemies = 5;
    ASSERT_TRUE(runner_->Run(kIntoTheMinigame)) << (runner_->notes().empty() ? "" : runner_->notes().front());
    runner_->Wait(1.2);
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "fights_minigame");
    RenderStats stats = renderer_->scene().lastFrame();
    EXPECT_LE(stats.drawCalls, 30) << stats.instances << " instances drawn";
    RecordProperty("drawCalls", stats.drawCalls);

    auto* hud = world().FindFirst<game::Hud>();
    ASSERT_TRUE(hud && hud->canvas);
    EXPECT_FALSE(hud->canvas->visible()) << "the HUD has gone";

    auto* minigame = world().FindFirst<game::FinalMinigame>();
    ASSERT_TRUE(minigame);
    ASSERT_EQ(minigame->multipliers.size(), 15u);
    // Cubes ahead of him still carry their colours: strongly saturated, in several hues.
    std::set<int> hues;
    int seen = 0;
    for (std::size_t i = std::size_t(minigame->currentMultiplierCounter); i < minigame->multipliers.size(); ++i) {
        const game::CubeMultiplier& cube = *minigame->multipliers[i];
        Vec3 top = OnScreen(cube.transform().position() + Vec3(0, 0.01f, 0.8f));
        if (!Inside(top)) continue;
        shot::Rgb c = img.At(int(top.x), int(top.y));
        int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
        if (hi - lo < 90) continue;  // an enemy's legs in front of it
        ++seen;
        hues.insert(c.r == hi ? 0 : c.g == hi ? 1 : 2);
    }
    EXPECT_GE(seen, 6) << "coloured cubes in view";
    EXPECT_EQ(hues.size(), 3u) << "red, green and blue ones among them";

    game::BossController* boss = minigame->boss.Get();
    ASSERT_TRUE(boss);
    Vec3 bossChest = OnScreen(boss->transform().position() + Vec3(0, 1.9f, 0));
    ASSERT_TRUE(Inside(bossChest)) << "the boss waits in view at the end of the walk";
    EXPECT_FALSE(IsWater(img.At(int(bossChest.x), int(bossChest.y))));
    Vec3 platform = OnScreen(minigame->bossPlatform->transform().position() + Vec3(0, -0.1f, 0));
    ASSERT_TRUE(Inside(platform));
    EXPECT_FALSE(IsWater(img.At(int(platform.x), int(platform.y)))) << "on his platform";
}

}  // namespace
