// Rich-text markup: sizes, colours, line breaks, and text that only looks like a tag.
#include "engine/render/RichText.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// W is the default colour handed to each parse, so a run that comes back in W shows no colour tag
// in force. R is what both the hex and the named spelling of red must give.
const Color W(1, 1, 1), R(1, 0, 0);

struct Case {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichTextTest, ParsesTheMarkupTable) {
    // Sizes start from the base of 10. 150% gives 15; a signed size adds to the one in force, so
    // +4 makes 14, the nested -2 makes 12, and closing it returns to 14. -50 would give -40 and is
    // held at 0.
    const Case cases[] = {
        {"plain", {{"plain", 10, W}}},
        {"", {}},
        {"<size=20>big</size> small", {{"big", 20, W}, {" small", 10, W}}},
        {"a<size=150%>b</size>", {{"a", 10, W}, {"b", 15, W}}},
        {"<size=+4>a<size=-2>b</size>c</size>d", {{"a", 14, W}, {"b", 12, W}, {"c", 14, W}, {"d", 10, W}}},
        {"<size=\"12\">q</size>", {{"q", 12, W}}},
        {"<size=-50>gone</size>", {{"gone", 0, W}}},
        {"<color=#ff0000>red</color>!", {{"red", 10, R}, {"!", 10, W}}},
        {"<color=red>x</color>", {{"x", 10, R}}},
        {"<color=#ff000080>h</color>", {{"h", 10, Color(1, 0, 0, 128.0f / 255.0f)}}},
        {"two<br>lines", {{"two\nlines", 10, W}}},
        {"</size>x</color>", {{"x", 10, W}}},
        // Not tags: kept as written.
        {"a < b > c", {{"a < b > c", 10, W}}},
        {"1 <3", {{"1 <3", 10, W}}},
        {"<b>bold</b>", {{"<b>bold</b>", 10, W}}},
        {"<size=big>x", {{"<size=big>x", 10, W}}},
        {"<color=#12>x", {{"<color=#12>x", 10, W}}},
        {"<<size=20>a", {{"<", 10, W}, {"a", 20, W}}},
    };
    for (const Case& c : cases) {
        std::vector<TextRun> got = ParseRichText(c.text, 10, W);
        // This has to stop the test on a mismatch, since the loop below indexes the expected runs
        // by the parsed count.
        ASSERT_EQ(got.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.runs[i].text) << c.text;
            EXPECT_FLOAT_EQ(got[i].size, c.runs[i].size) << c.text;
            EXPECT_NEAR(got[i].color.r, c.runs[i].color.r, 1e-6) << c.text;
            EXPECT_NEAR(got[i].color.g, c.runs[i].color.g, 1e-6) << c.text;
            // Covers the eight-digit colour, whose last pair is alpha: hex 80 is 128 of 255.
            EXPECT_NEAR(got[i].color.a, c.runs[i].color.a, 1e-6) << c.text;
        }
    }
}

}  // namespace
}  // namespace engine
