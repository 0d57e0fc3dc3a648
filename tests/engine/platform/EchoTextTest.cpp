#include "engine/platform/EchoText.h"

#include <gtest/gtest.h>

#include <string>

using engine::EchoText;

TEST(EchoText, EscapesWhatATerminalWouldActOnAndKeepsPrintableText) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"hold 0.5", "hold 0.5"},
        {"Grüße 世界 🎯", "Grüße 世界 🎯"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b", "csi\\xc2\\x9b"},           // C1 control, UTF-8 encoded
        {"bad\xff\xc3", "bad\\xff\\xc3"},           // not UTF-8, and a sequence cut short
        {"over\xc0\xaf", "over\\xc0\\xaf"},         // overlong '/'
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(EchoText(c.in), c.out) << c.out;
}

TEST(EchoText, ClipsLongInputAndSaysHowMuchWasLeftOut) {
    EXPECT_EQ(EchoText(std::string(10, 'x'), 10), std::string(10, 'x'));
    EXPECT_EQ(EchoText(std::string(1 << 20, 'x'), 4), "xxxx...(1048572 more bytes)");
    // Characters are counted, not bytes: a cut never splits a UTF-8 sequence.
    EXPECT_EQ(EchoText("ééé", 2), "éé...(2 more bytes)");
    EXPECT_LE(EchoText(std::string(1 << 20, '\x01')).size(), 4 * engine::kEchoChars + 32);
    // Escapes use up the width they print, so bad bytes are cut where letters would be.
    EXPECT_EQ(EchoText("ab\xff\xff" "cd", 6), "ab\\xff...(3 more bytes)");
    EXPECT_EQ(EchoText("a\nb", 3), "a\\n...(1 more bytes)");
    EXPECT_LE(EchoText(std::string(1 << 20, '\xc2')).size(), engine::kEchoChars + 32);
}
