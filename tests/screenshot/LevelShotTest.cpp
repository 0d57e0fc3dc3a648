// The real level scene, played headless and rendered offscreen as `flexfling shot` renders
// it: what a player sees at the level start and while he holds the pointer.
#include "LevelSceneShot.h"

#include "app/common/LevelRun.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/WaterSurface.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "game/player/PlayerController.h"
#include "game/track/SegmentRegistry.h"
#include "game/ui/Hud.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

// Distance of a colour from the water's ramp (shallow → deep → horizon), channel units.
int WaterDistance(const shot::Rgb& c, const WaterSurface& w) {
    // Projects the colour onto the line from a to b and measures how far it lies from the nearest
    // point. Clamping t keeps that point between the two ends, so a colour beyond b is measured to
    // b itself. With a black and b white, a mid grey gives t near 0.5 and a distance near 0, while
    // pure red (255, 0, 0) gives t = 1/3 and a distance of about 208.
    auto segment = [&](const Color& a, const Color& b) {
        Vec3 p(c.r, c.g, c.b), A = Vec3(a.r, a.g, a.b) * 255.0f, B = Vec3(b.r, b.g, b.b) * 255.0f;
        Vec3 ab = B - A;
        // The floor on the divisor covers two equal end colours: t becomes 0 and the result is the
        // plain distance to that colour, not a division by zero.
        float t = math::Clamp01(glm::dot(p - A, ab) / std::max(glm::dot(ab, ab), 1e-6f));
        return glm::length(p - (A + ab * t));
    };
    // The nearer of the two ramps counts. The cast drops the fraction, so 44.9 still passes a test
    // for less than 45.
    return int(std::min(segment(w.shallowColor, w.deepColor), segment(w.deepColor, w.horizonColor)));
}

using shot::PixelRect;
using shot::RectOf;

class LevelShot : public shot::LevelSceneShot {
protected:
    LevelShot() : LevelSceneShot(0) {}
};

TEST_F(LevelShot, LevelStartShowsWaterPathPlayerAndBar) {
    runner_->Frames(3);
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "level_start");
    EXPECT_LE(renderer_->scene().lastFrame().drawCalls, 30) << "instanced drawing keeps the level start cheap";
    RecordProperty("drawCalls", renderer_->scene().lastFrame().drawCalls);

    const WaterSurface* water = world().FindFirst<WaterSurface>();
    ASSERT_TRUE(water);
    // The lower part of the frame, beside the path and the overlays' centre column.
    auto isWater = [&](const shot::Rgb& c) { return WaterDistance(c, *water) < 45; };
    // At 540×960 this is x 0 to 108 and y 120 to 480, with y counted up from the bottom; the
    // right-hand strip mirrors it from x 432.
    double left = img.Fraction(0, kH / 8, kW / 5, kH / 2, isWater);
    double right = img.Fraction(kW * 4 / 5, kH / 8, kW, kH / 2, isWater);
    EXPECT_GT(left, 0.8) << "water at the lower left, in the environment's colours";
    EXPECT_GT(right, 0.8) << "water at the lower right";
    // The bound is lower than for the side strips because this region also takes in the path, the
    // player and the overlays.
    EXPECT_GT(img.Fraction(0, 0, kW, kH / 2, isWater), 0.45) << "water fills most of the lower half";

    auto* player = world().FindFirst<game::PlayerController>();
    ASSERT_TRUE(player);
    Vec3 chest = OnScreen(player->transform().position() + Vec3(0, 1.3f, 0));
    // This has to stop the test on failure, since the pixel lookup below uses the same
    // coordinates.
    ASSERT_TRUE(Inside(chest)) << "the player is in view";
    EXPECT_LT(chest.y, kH * 0.5f) << "he stands in the lower half, with the way ahead above him";
    EXPECT_FALSE(isWater(img.At(int(chest.x), int(chest.y)))) << "and he is drawn there";

    auto* segments = &world().Service<game::SegmentRegistry>();
    ASSERT_TRUE(segments->GetSplineByIndex(0));
    for (double at : {0.4, 0.8}) {
        Vec3 p = OnScreen(segments->GetSplineByIndex(0)->EvaluatePosition(at) + Vec3(0, 0.05f, 0));
        ASSERT_TRUE(Inside(p)) << "the first segment at " << at << " is in view";
        EXPECT_GT(p.y, chest.y) << "the path leads up the screen";
        shot::Rgb c = img.At(int(p.x), int(p.y));
        EXPECT_FALSE(isWater(c)) << "path drawn at " << at << ": " << c.r << "," << c.g << "," << c.b;
    }

    auto* hud = world().FindFirst<game::Hud>();
    ASSERT_TRUE(hud && hud->canvas && hud->canvas->visible());
    // The fill's parent is measured here, because its rectangle includes the frame around the
    // track.
    PixelRect bar = RectOf(hud->throwBarFill->object().parent()->transform().object());
    EXPECT_GT(bar.x1 - bar.x0, kW / 2) << "a wide bar";
    EXPECT_GE(bar.y0, 0);
    int midY = (bar.y0 + bar.y1) / 2;
    // A dark frame around a lighter empty track, standing out from the scene beside it.
    auto sum = [](const shot::Rgb& c) { return c.r + c.g + c.b; };
    // Two pixels in from the left edge lands on the frame, and the middle lands on the track as
    // long as the bar is empty.
    shot::Rgb frame = img.At(bar.x0 + 2, midY), track = img.At((bar.x0 + bar.x1) / 2, midY);
    shot::Rgb beside = img.At(bar.x0 - 12, midY);
    // The sums run from 0 to 765, so a gap of 150 averages 50 per channel.
    EXPECT_LT(sum(frame) + 150, sum(beside)) << "the frame shows over the scene";
    EXPECT_GT(sum(track), sum(frame) + 60) << "the empty track shows inside the frame";
    shot::Rgb fill = shot::Rgb::From(hud->throwBarFill->color);
    EXPECT_EQ(img.Fraction(bar.x0, midY - 2, bar.x1, midY + 2, [&](const shot::Rgb& c) { return c.DistanceTo(fill) < 40; }), 0.0)
        << "an empty bar before the first hold";
}

// Compares two independent readings of one hold: the value in the last traced bar event and the
// share of fill-coloured pixels across the bar.
TEST_F(LevelShot, AHeldPressShowsTheBarFilledInProportion) {
    runner_->Frames(3);
    auto* hud = world().FindFirst<game::Hud>();
    ASSERT_TRUE(hud && hud->throwBarFill);
    // A third of a second: the bar is a third full (the tutorial stops it at 0.6 only).
    runner_->pointer().Press();
    runner_->Frames(20);
    std::vector<TraceEvent> bars = runner_->Events("OnThrowBarUpdate");
    ASSERT_FALSE(bars.empty());
    float value = bars.back().args[0].get<float>();
    ASSERT_GT(value, 0.15f);
    // The upper bound leaves an unfilled end to sample: a fill 300 pixels wide stops at 285 for
    // 0.95, short of the pixel checked 4 from the right edge.
    ASSERT_LT(value, 0.95f);
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "level_held");
    // Released after the render, so the picture shows the bar while the press is still held.
    runner_->pointer().Release();

    const Object& fillObject = hud->throwBarFill->object();
    PixelRect r = RectOf(fillObject);
    shot::Rgb fill = shot::Rgb::From(hud->throwBarFill->color);
    int midY = (r.y0 + r.y1) / 2, filled = 0;
    for (int x = r.x0; x < r.x1; ++x)
        if (img.At(x, midY).DistanceTo(fill) < 40) ++filled;
    // On a 300-pixel fill a value of 0.33 means about 99 matching pixels, give or take 15.
    EXPECT_NEAR(double(filled) / double(r.x1 - r.x0), value, 0.05) << "bar value " << value;
    EXPECT_GE(img.At(r.x1 - 4, midY).DistanceTo(fill), 40) << "the unfilled end shows the track";
}

TEST_F(LevelShot, ACollapsingSegmentStaysWithinTheDrawCallBudget) {
    // Three short throws use up the first segment's hit points; it shatters under him.
    ASSERT_TRUE(runner_->Run("frames 3; throw 0.05; until OnPlayerPositionResetted; throw 0.05; "
                             "until OnPlayerPositionResetted; throw 0.05; until OnPathSegmentCollapse 10; wait 0.4"));
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "level_collapse");
    // Read after the render, as these figures describe the frame drawn last.
    RenderStats stats = renderer_->scene().lastFrame();
    EXPECT_LE(stats.drawCalls, 30) << stats.instances << " instances drawn";
    RecordProperty("drawCalls", stats.drawCalls);
    RecordProperty("instances", stats.instances);
}

}  // namespace
