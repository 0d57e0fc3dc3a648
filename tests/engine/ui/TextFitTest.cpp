// Overlay text fitting its box with the game's font: shrink to fit, then cut with an ellipsis;
// wrapping only when asked; the overlay keeps every glyph of a too-long counter in its box.
#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OverlayBuilder.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

std::vector<TextRun> Plain(const char* s, float size = 32.0f) { return {TextRun{s, size, Color()}}; }

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Font::Default().loaded()) GTEST_SKIP() << "the game font is not in the build tree";
    }
    // Horizontal extent of the drawn glyphs, by their advance boxes (the distance field's
    // padding makes the quads a little wider than the letters).
    static float Right(const TextBlock& b) {
        float r = 0;
        for (const PlacedGlyph& g : b.glyphs) r = std::max(r, g.max.x);
        return r;
    }
    Font& font = Font::Default();
};

TEST_F(TextFitTest, TextShrinksToItsBoxThenIsCutWithAnEllipsis) {
    const float natural7 = LayoutText(Plain("1234567"), font, 1.0f, TextAlign::left).size.x;
    const float lineHeight = LayoutText(Plain("1"), font, 1.0f, TextAlign::left).size.y;
    struct Case {
        const char* what;
        const char* text;
        Vec2 box;
        float minScale;
        float scale;   // expected, -1: the width's ratio
        bool clipped;
        int lines;
    };
    const Case cases[] = {
        {"fits as it is", "123", {200, 40}, 0.5f, 1.0f, false, 1},
        {"too wide: shrinks to the width", "1234567", {natural7 * 0.7f, 40}, 0.5f, 0.7f, false, 1},
        {"too tall: shrinks to the height", "12", {200, lineHeight * 0.8f}, 0.5f, 0.8f, false, 1},
        {"too wide at the smallest size: cut", "1234567", {natural7 * 0.3f, 40}, 0.5f, 0.5f, true, 1},
        {"authored lines shrink together and never wrap", "Level 1\nCompleted", {120, 400}, 0.1f, -1.0f, false, 2},
        {"a long single line never wraps", "HOLD TO POWER UP NOW", {150, 400}, 0.2f, -1.0f, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FittedText f = FitText(Plain(c.text), font, 1.0f, TextAlign::center, c.box, c.minScale, false);
        EXPECT_EQ(f.clipped, c.clipped);
        EXPECT_EQ(f.block.lineCount, c.lines);
        if (c.scale > 0) EXPECT_NEAR(f.scale, c.scale, 2e-3f);
        else EXPECT_LT(f.scale, 1.0f);
        EXPECT_LE(f.block.size.y, std::max(c.box.y, lineHeight * c.minScale * float(c.lines)) + 0.01f);
        // Every glyph's pen box inside the width: the quads' padding is 5/40 em each side.
        const float pad = 5.0f / 40.0f * 32.0f * f.scale;
        EXPECT_LE(Right(f.block) - pad, c.box.x + 0.05f);
        for (const PlacedGlyph& g : f.block.glyphs) EXPECT_GE(g.min.x + pad, -0.05f);
    }
    // The cut line keeps its first characters and ends in the ellipsis.
    FittedText cut = FitText(Plain("1234567"), font, 1.0f, TextAlign::left, {natural7 * 0.3f, 40}, 0.5f, false);
    FittedText expected = FitText(Plain("12\xE2\x80\xA6"), font, 1.0f, TextAlign::left, {200, 40}, 1.0f, false);
    ASSERT_EQ(cut.block.glyphs.size(), 3u);
    EXPECT_EQ(cut.block.glyphs.back().uvMin, expected.block.glyphs.back().uvMin) << "the last glyph is the ellipsis";
}

TEST_F(TextFitTest, WrappedTextBreaksAtTheWidthAndShrinksToTheHeight) {
    const float lineHeight = LayoutText(Plain("a"), font, 1.0f, TextAlign::left).size.y;
    FittedText roomy = FitText(Plain("one two three four"), font, 1.0f, TextAlign::left, {130, 400}, 0.5f, true);
    EXPECT_GT(roomy.block.lineCount, 1);
    EXPECT_FLOAT_EQ(roomy.scale, 1.0f);
    FittedText tight = FitText(Plain("one two three four"), font, 1.0f, TextAlign::left, {130, lineHeight * 2.0f}, 0.3f, true);
    EXPECT_LT(tight.scale, 1.0f);
    EXPECT_LE(tight.block.size.y, lineHeight * 2.0f + 0.01f);
    EXPECT_FALSE(tight.clipped) << "wrapped text is never cut";
}

TEST_F(TextFitTest, AnOverlayCounterKeepsEveryGlyphInItsRectangleAndRefitsWhenItsTextChanges) {
    World world;
    Canvas& canvas = world.CreateObject("hud").AddComponent<Canvas>();
    Object& o = world.CreateObject("amount", &canvas.object());
    o.SetActive(false);
    UiRect& r = o.AddComponent<UiRect>();
    r.anchor = Vec2(0.5f);
    r.size = Vec2(96, 40);
    o.SetActive(true);
    UiText& t = o.AddComponent<UiText>();
    t.fontSize = 32;
    t.minFontScale = 0.4f;
    OverlayBuilder overlay;
    DrawList list;
    auto glyphBounds = [&](const char* text) {
        t.text = text;
        list.Clear();
        overlay.Build(world, 540, 960, list);
        Vec2 lo(1e9f), hi(-1e9f);
        for (const OverlayVertex& v : list.overlayVertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        return std::pair{lo, hi};
    };
    const float pad = 5.0f / 40.0f * 32.0f;  // a glyph quad's padding at full size, at most
    for (const char* text : {"7", "1234567", "2147483647"}) {
        SCOPED_TRACE(text);
        auto [lo, hi] = glyphBounds(text);
        EXPECT_GE(lo.x + pad, 270.0f - 48.0f);
        EXPECT_LE(hi.x - pad, 270.0f + 48.0f);
        EXPECT_LE(hi.y - lo.y - 2 * pad, 40.0f);
        EXPECT_EQ(list.overlayVertices.size() / 4, std::strlen(text)) << "nothing cut: it fits at 0.4";
    }
}

}  // namespace
}  // namespace engine
