// The HUD's texts where they are longest: a seven-digit money counter and the level bar at
// levels 100 and 1000, rendered in the real level scene. Text that does not fit shrinks
// inside its shape instead of wrapping out of it; the bar marks the level being played and
// the HUD names it.
#include "LevelSceneShot.h"

#include "engine/platform/Files.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/save/SaveFileCodec.h"
#include "game/save/SaveStore.h"
#include "game/ui/LevelProgressionBar.h"
#include "game/ui/MoneyUI.h"

#include <string>

namespace {

using namespace engine;
using shot::PixelRect;
using shot::RectOf;

constexpr int32_t kMoney = 1234567;

// The saved record (money and level) written before the scene loads, as a long-time player's
// save would hold it.
class HudTextShot : public shot::LevelSceneShot, public ::testing::WithParamInterface<int> {
protected:
    HudTextShot() : LevelSceneShot(GetParam()) {
        game::PlayerData record;
        record.currentLevel = GetParam();
        record.currentMoney = kMoney;
        const std::vector<uint8_t> bytes = game::SaveFileCodec::Encode(record);
        EXPECT_TRUE(Files::WriteAtomic(data_.path() / game::SaveStore::kFileName,
                                       std::string(bytes.begin(), bytes.end())));
    }

    // Pixels near `ink` inside `r` grown by `margin`, but outside `r` itself.
    static double InkAround(const shot::Image& img, PixelRect r, int margin, const shot::Rgb& ink, int tolerance = 40) {
        long outside = 0;
        for (int y = r.y0 - margin; y < r.y1 + margin; ++y)
            for (int x = r.x0 - margin; x < r.x1 + margin; ++x) {
                if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) continue;
                if (img.At(x, y).DistanceTo(ink) < tolerance) ++outside;
            }
        return double(outside);
    }
    static bool Ink(const shot::Image& img, PixelRect r, const shot::Rgb& ink, int tolerance = 40) {
        return img.Fraction(r.x0, r.y0, r.x1, r.y1, [&](const shot::Rgb& c) { return c.DistanceTo(ink) < tolerance; }) > 0.02;
    }
};

TEST_P(HudTextShot, LongCountersShrinkInsideTheirShapesAndTheBarMarksTheLevelBeingPlayed) {
    const int level = GetParam() + 1;  // as shown
    runner_->Frames(3);
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "hud_text_level_" + std::to_string(level));

    auto* money = world().FindFirst<game::MoneyUI>();
    ASSERT_TRUE(money && money->moneyCounter);
    ASSERT_EQ(money->moneyCounter->text, std::to_string(kMoney));
    const shot::Rgb white{255, 255, 255};
    const PixelRect pill = RectOf(*money->moneyCounter->object().parent());
    EXPECT_TRUE(Ink(img, RectOf(money->moneyCounter->object()), white)) << "the amount is drawn";
    EXPECT_EQ(InkAround(img, pill, 14, white, 30), 0.0) << "no digit outside the counter's pill";

    auto* bar = world().FindFirst<game::LevelProgressionBar>();
    ASSERT_TRUE(bar && bar->levelsText.size() == 5u && bar->levelsCurrent.size() == 5u);
    const int current = GetParam() % 5;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("marker " + std::to_string(i) + ": " + bar->levelsText[i]->text);
        const Object& marker = *bar->levelsText[i]->object().parent();
        const PixelRect disc = RectOf(marker);
        EXPECT_EQ(bar->levelsText[i]->text, std::to_string(level - current + i));
        const shot::Rgb ink = shot::Rgb::From(bar->levelsText[i]->color);
        EXPECT_TRUE(Ink(img, disc, ink)) << "the number is drawn";
        // The current marker's halo is wider than its disc: its number stays on the face all the same.
        EXPECT_EQ(InkAround(img, disc, 10, ink, 30), 0.0) << "no digit outside its disc";
    }
    // The current level has a look of its own: the face behind its number is the current
    // marker's, not a done or a locked disc.
    const UiImage* faceImage = bar->levelsCurrent[current]->GetComponentsInChildren<UiImage>().back();
    const PixelRect f = RectOf(faceImage->object());
    EXPECT_GT(img.Fraction(f.cx() - 14, f.cy() + 10, f.cx() + 14, f.cy() + 14,
                           [&](const shot::Rgb& c) { return c.DistanceTo(shot::Rgb::From(faceImage->color)) < 30; }),
              0.5)
        << "the current marker's face is drawn";

    ASSERT_EQ(bar->levelTitle.size(), 2u);
    const UiText& title = *bar->levelTitle.back();
    EXPECT_EQ(title.text, "LEVEL " + std::to_string(level));
    EXPECT_TRUE(Ink(img, RectOf(title.object()), white)) << "the HUD names the level";
}

INSTANTIATE_TEST_SUITE_P(SavedLevels, HudTextShot, ::testing::Values(99, 999),
                         [](const ::testing::TestParamInfo<int>& p) { return "saved" + std::to_string(p.param); });

}  // namespace
