// Text layout with the game's font: line breaks, wrapping, alignment and sizes.
#include "engine/render/Font.h"
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The run size is a multiplier on the font size given to LayoutText, not a size in itself: 2 with
// a font size of 10 lays out at 20.
std::vector<TextRun> Plain(const char* s, float size = 1.0f) { return {TextRun{s, size, Color()}}; }

class TextLayoutTest : public ::testing::Test {
protected:
    // Skipping in SetUp keeps the test bodies from running, so they can index glyphs without
    // checking the font. The UTF-8 test is outside this fixture because it needs no font.
    void SetUp() override {
        if (!Font::Default().loaded()) GTEST_SKIP() << "the game font is not in the build tree";
    }
    Font& font = Font::Default();
};

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndStackDownward) {
    TextBlock one = LayoutText(Plain("Hi"), font, 10.0f, TextAlign::left);
    TextBlock two = LayoutText(Plain("Hi\nHi"), font, 10.0f, TextAlign::left);
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_EQ(two.lineCount, 2);
    EXPECT_NEAR(two.size.y, 2 * one.size.y, 1e-3);
    // The newline yields no glyph, so index 2 is the H that opens the second line.
    ASSERT_EQ(two.glyphs.size(), 4u);
    EXPECT_LT(two.glyphs[2].max.y, two.glyphs[0].min.y + 1e-3);  // second line below the first
    EXPECT_NEAR(two.glyphs[2].min.x, two.glyphs[0].min.x, 1e-4);
}

TEST_F(TextLayoutTest, AlignmentPlacesShortLinesInTheBox) {
    const float box = 100.0f;
    TextBlock l = LayoutText(Plain("ab"), font, 10.0f, TextAlign::left, box);
    TextBlock c = LayoutText(Plain("ab"), font, 10.0f, TextAlign::center, box);
    TextBlock r = LayoutText(Plain("ab"), font, 10.0f, TextAlign::right, box);
    float width = l.glyphs[1].max.x - l.glyphs[0].min.x;
    EXPECT_LT(l.glyphs[0].min.x, 2.0f);
    // The tolerance is there because ink does not fill a glyph's advance evenly, so the middle of
    // the ink can sit a little off the middle of the line.
    EXPECT_NEAR((c.glyphs[0].min.x + c.glyphs[1].max.x) * 0.5f, box * 0.5f, 1.5f);
    EXPECT_GT(r.glyphs[1].max.x, box - 2.0f);
    EXPECT_NEAR(r.glyphs[1].max.x - r.glyphs[0].min.x, width, 1e-3);
}

TEST_F(TextLayoutTest, WrappingBreaksBetweenWordsAndSplitsWordsWiderThanTheBox) {
    TextBlock wide = LayoutText(Plain("one two three"), font, 10.0f, TextAlign::left, 1000.0f, true);
    TextBlock narrow = LayoutText(Plain("one two three"), font, 10.0f, TextAlign::left, 40.0f, true);
    TextBlock word = LayoutText(Plain("abcdefghij"), font, 10.0f, TextAlign::left, 20.0f, true);
    TextBlock noWrap = LayoutText(Plain("one two three"), font, 10.0f, TextAlign::left, 40.0f, false);
    EXPECT_EQ(wide.lineCount, 1);
    EXPECT_EQ(narrow.lineCount, 3);
    // 3 + 3 + 5 letters.
    EXPECT_EQ(narrow.glyphs.size(), 11u);  // the spaces at the breaks draw nothing
    // A single word has no space to break at, so it must be split between letters to fit 20 units.
    EXPECT_GT(word.lineCount, 2);
    EXPECT_EQ(noWrap.lineCount, 1);
}

TEST_F(TextLayoutTest, RunSizesScaleGlyphsAndLineHeight) {
    TextBlock small = LayoutText(Plain("M", 1.0f), font, 10.0f, TextAlign::left);
    TextBlock big = LayoutText(Plain("M", 2.0f), font, 10.0f, TextAlign::left);
    float hs = small.glyphs[0].max.y - small.glyphs[0].min.y, hb = big.glyphs[0].max.y - big.glyphs[0].min.y;
    // Glyph height and line height are checked apart, since a layout could scale the ink and still
    // stack lines at the old distance.
    EXPECT_NEAR(hb, 2 * hs, 1e-3);
    EXPECT_NEAR(big.size.y, 2 * small.size.y, 1e-3);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    // C3 A9 carries the bits 3 and 29 hex: 3 * 64 + 41 = 233, which is E9.
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9"), (std::vector<uint32_t>{'a', 0xE9}));
    EXPECT_EQ(DecodeUtf8("\xE2\x82\xAC"), (std::vector<uint32_t>{0x20AC}));
    EXPECT_EQ(DecodeUtf8("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    EXPECT_EQ(DecodeUtf8("\xFFz"), (std::vector<uint32_t>{0xFFFD, 'z'}));
    // 28 hex cannot continue the sequence E2 opened, so E2 alone is replaced and the parenthesis
    // survives. A1 then stands without a lead byte and gets a replacement of its own.
    EXPECT_EQ(DecodeUtf8("\xE2\x28\xA1"), (std::vector<uint32_t>{0xFFFD, '(', 0xFFFD}));
}

}  // namespace
}  // namespace engine
