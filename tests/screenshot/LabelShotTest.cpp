// The labels of the real level scene as a player reads them: at the first gate of the first
// level the player's "N level" label runs over the gate's "+5"; his stays whole and on top,
// the gate's fades under it, and every world label is outlined.
#include "LevelSceneShot.h"

#include "engine/render/DrawList.h"
#include "engine/render/TextLabel.h"
#include "game/player/PlayerController.h"

#include <algorithm>

namespace {

using namespace engine;

class LabelShot : public shot::LevelSceneShot {
protected:
    LabelShot() : LevelSceneShot(0) {}
};

TEST_F(LabelShot, ThePlayersLabelStaysOnTopAndWholeWhileTheGatesFadesUnderIt) {
    // The tutorial's first throw; ten frames on, his label passes over the first gate's.
    ASSERT_TRUE(runner_->Run("throw 0.63; frames 10"));
    shot::Image img = renderer_->Render(world());
    shot::Keep(img, "labels_player_over_gate");
    const DrawList& list = renderer_->scene().drawList();
    auto* player = world().FindFirst<game::PlayerController>();
    ASSERT_TRUE(player && player->levelText);
    const TextLabel& mine = *player->levelText.Get();
    ASSERT_GT(mine.layer, 0) << "the player's label is on a layer of its own";

    // His label is drawn last, whole; some label lies faded under it.
    ASSERT_LT(list.overTextBegin, list.textVertices.size());
    std::size_t faded = 0;
    for (std::size_t i = list.overTextBegin; i < list.textVertices.size(); ++i)
        if (list.textVertices[i].color.a < 0.99f) ++faded;
    EXPECT_GT(faded, 0u) << "a label under his fades";
    const std::size_t glyphs = 1 + 5;  // "1" and "level"
    ASSERT_GE(list.textVertices.size(), glyphs * 4);
    float nearest = 1e9f;
    for (std::size_t i = list.textVertices.size() - glyphs * 4; i < list.textVertices.size(); ++i) {
        EXPECT_FLOAT_EQ(list.textVertices[i].color.a, 1.0f);
        nearest = std::min(nearest, glm::distance(list.textVertices[i].position, mine.transform().position()));
    }
    EXPECT_LT(nearest, 2.0f) << "the last glyphs drawn are his";

    // On screen: his label reads white with a dark edge where it stands.
    const Vec3 at = OnScreen(mine.transform().position());
    ASSERT_TRUE(Inside(at));
    const int x0 = int(at.x) - 70, x1 = int(at.x) + 70, y0 = int(at.y) - 30, y1 = int(at.y) + 30;
    EXPECT_GT(img.Fraction(x0, y0, x1, y1, [](const shot::Rgb& c) { return c.r > 235 && c.g > 235 && c.b > 235; }), 0.04)
        << "white letters";
    EXPECT_GT(img.Fraction(x0, y0, x1, y1, [](const shot::Rgb& c) { return c.r + c.g + c.b < 150; }), 0.01)
        << "their dark outline";
}

}  // namespace
