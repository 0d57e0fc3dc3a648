// The screens between levels in the real level scene, rendered offscreen on two portrait
// phones (540 x 960, 9:16, and a tall 1080 x 2400): the money counter on the HUD, the
// level-completed screen, the game-over screen and the environment unlock panel. Each check
// is a coarse fact a player would notice: the button is where a thumb reaches and drawn in
// its colour, the texts and pictures stay on the screen, the counter shows the money.
#include "ShotSupport.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/session/Session.h"
#include "game/ui/EnvironmentProgressionBar.h"
#include "game/ui/GameOverUI.h"
#include "game/ui/LevelCompleted.h"
#include "game/ui/MoneyUI.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

struct Phone {
    const char* name;
    int width, height;
};
const Phone kPhones[] = {{"540x960", 540, 960}, {"1080x2400", 1080, 2400}};

using shot::PixelRect;
using shot::RectOf;

class EndScreenShot : public ::testing::TestWithParam<Phone> {
protected:
    void Start(int savedLevel) {
        const Phone& phone = GetParam();
        w_ = phone.width;
        h_ = phone.height;
        renderer_ = std::make_unique<shot::Renderer>(w_, h_, content_);
        if (!renderer_->Ready()) GTEST_SKIP() << "no offscreen GL context: " << renderer_->why();
        game::SessionOptions session;
        session.savedLevel = savedLevel;
        runner_ = std::make_unique<HeadlessRunner>(app::LevelRunnerSettings(content_, data_.path(), session));
        runner_->world().Service<Screen>().SetSize(w_, h_);
        ASSERT_TRUE(runner_->Load()) << (runner_->errors().empty() ? "" : runner_->errors().front());
        runner_->Frames(3);
        game::LevelFlow::Of(runner_->world()).StartLevel();  // what the first press does
        runner_->Frames(1);
    }
    void TearDown() override {
        runner_.reset();
    }
    World& world() { return runner_->world(); }
    std::string Name(const std::string& what) const { return "end_" + what + "_" + GetParam().name; }

    // A big button in the lower part of the screen, inside it, drawn in its colour. Its
    // rounded face is drawn inset by an eighth of its rectangle on each side, which stays part
    // of the target a thumb may hit.
    void ExpectThumbButton(const shot::Image& img, const Object& button) {
        PixelRect r = RectOf(button);
        const int bw = r.x1 - r.x0, bh = r.y1 - r.y0;
        EXPECT_GE(r.x0, 0);
        EXPECT_LE(r.x1, w_);
        EXPECT_GE(r.y0, 0);
        EXPECT_LT(r.cy(), h_ * 0.3) << "in the thumb's reach, low on the screen";
        EXPECT_GT(bw * 3 / 4, w_ / 2) << "drawn wider than half the screen";
        EXPECT_GT(bh * 3 / 4, w_ / 7) << "tall enough to hit without aiming";
        shot::Rgb face = shot::Rgb::From(button.GetComponent<UiImage>()->color);
        // Left of the caption, inside the drawn face.
        EXPECT_GT(img.Fraction(r.x0 + bw * 16 / 100, r.y0 + bh * 35 / 100, r.x0 + bw * 26 / 100, r.y1 - bh * 35 / 100,
                               [&](const shot::Rgb& c) { return c.DistanceTo(face) < 40; }),
                  0.9)
            << "the button's face is drawn";
    }
    // Pixels of a text's colour lie on the screen and none of them at its edges.
    void ExpectTextOnScreen(const shot::Image& img, const UiText& text) {
        shot::Rgb ink = shot::Rgb::From(text.color);
        auto isInk = [&](const shot::Rgb& c) { return c.DistanceTo(ink) < 30; };
        PixelRect r = RectOf(text.object());
        EXPECT_GT(img.Fraction(r.x0, r.y0, r.x1, r.y1, isInk), 0.02) << "'" << text.text << "' is drawn";
        EXPECT_EQ(img.Fraction(0, r.y0, 3, r.y1, isInk), 0.0) << "'" << text.text << "' does not run off the left";
        EXPECT_EQ(img.Fraction(w_ - 3, r.y0, w_, r.y1, isInk), 0.0) << "nor off the right";
    }

    std::filesystem::path content_ = std::filesystem::path(FF_SOURCE_DIR) / "content";
    testsupport::TempDir data_;
    std::unique_ptr<shot::Renderer> renderer_;
    std::unique_ptr<HeadlessRunner> runner_;
    int w_ = 0, h_ = 0;
};

TEST_P(EndScreenShot, TheHudCounterShowsTheMoneyWithItsGem) {
    Start(3);
    // Three short throws along the first segment pick up its three gems.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runner_->Run("throw 0.05; until OnPlayerPositionResetted 10"));
    runner_->Wait(1.1);
    auto* money = world().FindFirst<game::MoneyUI>();
    ASSERT_TRUE(money && money->moneyCounter);
    ASSERT_EQ(money->moneyCounter->text, "3");
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, Name("hud_money"));
    ExpectTextOnScreen(img, *money->moneyCounter);
    PixelRect icon = RectOf(*money->gemIcon.Get());
    EXPECT_GT(icon.y0, h_ * 0.9) << "at the top of the screen";
    EXPECT_GT(icon.x0, w_ * 0.7) << "on the right";
    shot::Rgb gem = shot::Rgb::From(money->gemIcon->GetComponentsInChildren<UiImage>()[1]->color);
    EXPECT_GT(img.Fraction(icon.x0, icon.y0, icon.x1, icon.y1, [&](const shot::Rgb& c) { return c.DistanceTo(gem) < 40; }),
              0.1)
        << "the gem icon is drawn";
}

TEST_P(EndScreenShot, LevelCompletedShowsTitleEarningsBarsAndNext) {
    Start(3);
    // A throw onto the first base picks up the first segment's three gems.
    ASSERT_TRUE(runner_->Run("throw 0.625; until OnPlayerPositionResetted 10; wait 1.05"));
    game::LevelFlow::Of(world()).CompleteLevel();
    runner_->Wait(0.8);
    auto* screen = world().FindFirst<game::LevelCompleted>();
    ASSERT_TRUE(screen && screen->canvas && screen->canvas->visible());
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, Name("level_completed"));
    ExpectTextOnScreen(img, *screen->currentLevelText);
    EXPECT_EQ(screen->moneyEarnedText->text, "+3");
    ExpectTextOnScreen(img, *screen->moneyEarnedText);
    ExpectThumbButton(img, *screen->nextButton.Get());
    // The two environment pictures are real images, not flat colour.
    auto* bar = screen->environmentProgressionBar.Get();
    ASSERT_TRUE(bar);
    for (const Handle<UiImage>& picture : {bar->currentEnvImage, bar->nextEnvImage}) {
        PixelRect r = RectOf(picture->object());
        EXPECT_GE(r.x0, 0);
        EXPECT_LE(r.x1, w_);
        shot::Rgb middle = img.At(r.cx(), r.cy());
        EXPECT_GT(img.Fraction(r.x0, r.y0, r.x1, r.y1, [&](const shot::Rgb& c) { return c.DistanceTo(middle) > 40; }), 0.1)
            << picture->picture << " shows a picture";
    }
    PixelRect title = RectOf(screen->currentLevelText->object());
    PixelRect button = RectOf(*screen->nextButton.Get());
    EXPECT_GT(title.y0, RectOf(bar->object()).y1) << "title above the environment bar";
    EXPECT_GT(RectOf(bar->object()).y0, button.y1) << "the bar above the button";
}

TEST_P(EndScreenShot, GameOverShowsItsTitleAndRetry) {
    Start(3);
    game::LevelFlow::Of(world()).FailLevel();
    runner_->Wait(1.1);
    auto* screen = world().FindFirst<game::GameOverUI>();
    ASSERT_TRUE(screen && screen->canvas && screen->canvas->visible());
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, Name("game_over"));
    Object* retry = nullptr;
    for (UiButton* b : world().FindAll<UiButton>())
        if (b->object().name() == "RetryButton") retry = &b->object();
    ASSERT_TRUE(retry);
    ExpectThumbButton(img, *retry);
    for (UiText* text : screen->object().GetComponentsInChildren<UiText>())
        if (text->object().name() == "Label" && text->object().parent()->name() == "Title") ExpectTextOnScreen(img, *text);
}

TEST_P(EndScreenShot, TheUnlockPanelShowsTheNewWorldAndItsButton) {
    Start(9);
    game::LevelFlow::Of(world()).CompleteLevel();
    runner_->Wait(0.8);
    auto* bar = world().FindFirst<game::EnvironmentProgressionBar>();
    ASSERT_TRUE(bar && bar->envUnlockedContainer && bar->envUnlockedContainer->activeInHierarchy());
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, Name("env_unlocked"));
    ExpectTextOnScreen(img, *bar->envUnlockePanelLabel);
    PixelRect picture = RectOf(bar->envUnlockedPanelImage->object());
    EXPECT_GE(picture.x0, 0);
    EXPECT_LE(picture.x1, w_);
    EXPECT_GT(picture.x1 - picture.x0, w_ / 2) << "the new world shown large";
    shot::Rgb middle = img.At(picture.cx(), picture.cy());
    EXPECT_GT(img.Fraction(picture.x0, picture.y0, picture.x1, picture.y1,
                           [&](const shot::Rgb& c) { return c.DistanceTo(middle) > 40; }),
              0.1)
        << "a real picture";
    for (UiButton* b : world().FindAll<UiButton>())
        if (b->object().name() == "EnvNextButton") ExpectThumbButton(img, b->object());
    auto* screen = world().FindFirst<game::LevelCompleted>();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->nextButton->activeSelf()) << "the panel's button takes the place of the screen's";
    // The panel hides the screen and the world under it (nothing shows through its backdrop
    // at the left edge, where the completed screen's card and the confetti are), and the
    // money the level earned stays in view over it.
    const shot::Rgb backdrop = shot::Rgb::From(bar->envUnlockedContainer->GetComponent<UiImage>()->color);
    EXPECT_EQ(img.Fraction(2, h_ / 8, w_ / 20, h_ * 7 / 8, [&](const shot::Rgb& c) { return c.DistanceTo(backdrop) > 3; }), 0.0)
        << "an opaque panel";
    ExpectTextOnScreen(img, *screen->moneyEarnedText);
    PixelRect earned = RectOf(*screen->moneyEarnedText->object().parent());
    EXPECT_GT(earned.y0, picture.y1) << "the earnings between the world's name and its picture";
}

INSTANTIATE_TEST_SUITE_P(Phones, EndScreenShot, ::testing::ValuesIn(kPhones),
                         [](const ::testing::TestParamInfo<Phone>& p) { return std::string("p") + (p.param.width == 540 ? "9x16" : "9x20"); });

}  // namespace
