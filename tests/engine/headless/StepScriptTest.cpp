/*
 * Turns step scripts, the text that drives a headless run, into lists of Step and checks the
 * result, without running a step. Each text goes through StepScript::Parse; the tests then look at
 * the steps themselves, at the text Describe writes back, at the header HeaderOf gathers, or at
 * the error message. Parsed takes scripts that must be accepted and ErrorOf scripts that must be
 * refused, and both build a fresh StepScript, so no words carry over between cases. The last test
 * adds a header word to a StepScript of its own and therefore calls Parse on that object directly.
 */
#include "engine/headless/StepScript.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using engine::Step;
using engine::StepScript;

namespace {

// Compares by way of Describe, so expected values are the text a step is written back as, with
// defaults filled in: "until OnLevelCompleted" comes back with its limit, 30. A refused script is
// recorded as a failure and the function still returns what was parsed, so the other rows of a
// table run too.
std::vector<std::string> Parsed(const std::string& text) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_TRUE(StepScript().Parse(text, steps, error)) << text << ": " << error;
    std::vector<std::string> out;
    for (const Step& s : steps) out.push_back(StepScript::Describe(s));
    return out;
}

// The last argument names where the script came from and opens the message, as in "--do:1:6:".
// Callers look for a part of the message with find, so a row needs to spell out only the words it
// is about.
std::string ErrorOf(const std::string& text) {
    std::vector<Step> steps;
    std::string error;
    EXPECT_FALSE(StepScript().Parse(text, steps, error, "--do")) << text;
    return error;
}

}  // namespace

// Whole lists are compared, so a step too many fails just like a wrong one.
TEST(StepScript, GoodScripts) {
    using V = std::vector<std::string>;
    struct Case { std::string text; V expected; };
    // A semicolon, a newline or "\r\n" ends a step, and empty steps vanish: " ; ;\n\n" gives none.
    // A '#' hides the rest of its line, semicolons included, so "# wait 5; tap" adds nothing. Runs
    // of blanks shrink to one, and numbers come back in plain form: 1e-1 as 0.1, .25 as 0.25. The
    // seed 18446744073709551615 is 2^64 - 1, the largest a 64-bit unsigned number holds, and must
    // come back digit for digit.
    const Case cases[] = {
        {"", {}},
        {" ; ;\n\n", {}},
        {"hold 0.5", {"hold 0.5"}},
        {"throw 0.8; wait 2", {"throw 0.8", "wait 2"}},
        {"tap\nframes 10\n", {"tap", "frames 10"}},
        {"until OnLevelCompleted", {"until OnLevelCompleted 30"}},
        {"until OnGateTriggered 4.5", {"until OnGateTriggered 4.5"}},
        {"  hold\t1e-1 ;throw 0;throw 1;frames 0", {"hold 0.1", "throw 0", "throw 1", "frames 0"}},
        {"wait .25\r\ntap", {"wait 0.25", "tap"}},
        {"tap 270 150; tap 0 0.5", {"tap 270 150", "tap 0 0.5"}},
        {"click NextButton;click  Env Next ", {"click NextButton", "click Env Next"}},
        {"# a script file\nhold 1   # first throw\n# wait 5; tap\nwait 1", {"hold 1", "wait 1"}},
        // A recording: header steps, then steps at frames (a press and release in one frame,
        // a point outside the window), written back exactly.
        {"seed 18446744073709551615\ndt 0.016666666666666666\ncontent 00ff00ff00ff00ff\n"
         "screen 1 540 960\npress 12 270.25 -3.5\nrelease 12 270.25 -3.5\nrelease 40\nrun-to 40",
         {"seed 18446744073709551615", "dt 0.016666666666666666", "content 00ff00ff00ff00ff",
          "screen 1 540 960", "press 12 270.25 -3.5", "release 12 270.25 -3.5", "release 40", "run-to 40"}},
        {"press 3; hold 1; press 3", {"press 3", "hold 1", "press 3"}},  // order is checked when run
    };
    for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.expected) << c.text;
}

TEST(StepScript, HeaderStepsSayHowTheRunIsSetUp) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(StepScript().Parse("seed 7\ndt 0.02\ncontent 0123456789abcdef\npress 2", steps, error)) << error;
    const engine::ScriptHeader h = StepScript::HeaderOf(steps);
    EXPECT_EQ(h.seed, 7u);
    // Compared without a tolerance: the text "0.02" must read as the very double the compiler
    // makes of the literal, or a replay would step time differently from its recording.
    EXPECT_EQ(h.dt, 0.02);
    EXPECT_EQ(h.content, "0123456789abcdef");
    // Only words a program has added go in here; seed, dt and content have fields of their own.
    EXPECT_TRUE(h.words.empty());
    EXPECT_TRUE(steps[0].header());
    EXPECT_FALSE(steps[3].header());
    EXPECT_TRUE(steps[3].atFrame());
    // The same vector is parsed into again. Parse has to replace its contents, since a leftover
    // "seed 7" would make the next check fail.
    ASSERT_TRUE(StepScript().Parse("hold 1", steps, error));
    EXPECT_FALSE(StepScript::HeaderOf(steps).seed);
}

TEST(StepScript, StepsRememberWhereTheyWereWritten) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(StepScript().Parse("tap;  hold 2\n\n  until OnX 3", steps, error));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].line, 1);
    EXPECT_EQ(steps[1].column, 7);
    EXPECT_EQ(steps[1].text, "hold 2");
    EXPECT_EQ(steps[2].line, 3);
    EXPECT_EQ(steps[2].column, 3);
    EXPECT_EQ(steps[2].kind, Step::Kind::Until);
    EXPECT_EQ(steps[2].event, "OnX");
    EXPECT_DOUBLE_EQ(steps[2].seconds, 3.0);
}

// Every step must end: numbers beyond an hour of game time are refused, not run for ever.
TEST(StepScript, NumbersAreBoundedSoEveryRunEnds) {
    // The limits themselves are allowed: 3600 seconds, and 216000 frames, which is 3600 times 60.
    EXPECT_EQ(Parsed("wait 3600; hold 3600; until OnX 3600; frames 216000"),
              (std::vector<std::string>{"wait 3600", "hold 3600", "until OnX 3600", "frames 216000"}));
    // 3600.5 and 216001 lie just past the limits. 9223372036854775807 is 2^63 - 1 and still fits a
    // signed 64-bit integer, so it has to be refused by the bound and not by a failed conversion.
    const struct {
        const char* text;
        const char* expected;
    } refused[] = {
        {"wait 1e308", "at most 3600 seconds (an hour of game time), got '1e308'"},
        {"hold 1e308", "at most 3600 seconds"},
        {"until OnX 1e308", "at most 3600 seconds"},
        {"wait 3600.5", "at most 3600 seconds"},
        {"frames 9223372036854775807", "at most 216000 frames (an hour at 60 a second)"},
        {"frames 216001", "at most 216000 frames"},
        {"tap 1e300 5", "screen coordinates are at most 4096 pixels, got '1e300'"},  // no float overflow
    };
    for (const auto& c : refused) EXPECT_NE(ErrorOf(c.text).find(c.expected), std::string::npos) << c.text << ": " << ErrorOf(c.text);
}

// A bad step is quoted back clipped and with control bytes escaped: a megabyte line gives a
// line of message, and a script cannot send escape sequences to the terminal.
TEST(StepScript, EchoedStepsAreClippedAndEscaped) {
    // The trailing x makes the argument no number, so the step is refused and a little over a
    // megabyte is there to be quoted.
    const std::string huge = "hold " + std::string(1 << 20, '9') + "x";
    const std::string error = ErrorOf(huge);
    // The limit covers the entire message, position and reason included. The substr calls keep
    // this test's own failure output short too.
    EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
    EXPECT_NE(error.find("more bytes)"), std::string::npos) << error.substr(0, 400);

    // The second text is split after \x9b because a hex escape swallows every hex digit that
    // follows, and the 2 of "2J" would become part of it. The lone \r there is followed by x, so
    // it ends no line and must show up escaped inside the step.
    const struct {
        std::string text;
        const char* escaped;
    } hostile[] = {
        {"wait \x1b]2Jowned\x07", "'\\x1b]2Jowned\\x07'"},       // retitles a terminal
        {"jump \xc2\x9b" "2J\rx", "'jump \\xc2\\x9b2J\\rx'"},  // C1 control in UTF-8
        {"hold \xff\xfe", "'hold \\xff\\xfe'"},                // not UTF-8
    };
    for (const auto& c : hostile) {
        const std::string e = ErrorOf(c.text);
        // Without the cast, a platform with signed char would see bytes from 0x80 up as negative,
        // thus below 0x20, and printable UTF-8 would count as control bytes.
        for (char ch : e) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << "raw control byte in: " << e;
        EXPECT_NE(e.find(c.escaped), std::string::npos) << e;
    }
    // Bytes from 0x80 up are not escaped wholesale: the two-byte letters stay as written and only
    // the 0x01 turns into text.
    EXPECT_NE(ErrorOf("jump Grüße\x01").find("'jump Grüße\\x01'"), std::string::npos) << "printable UTF-8 stays";
}

// The first rows show the full shape of a message: source, line, column, step number, the quoted
// step, then the reason. In "tap; hold" the second step starts at column 6, after "tap", the
// semicolon and a space.
TEST(StepScript, BadStepsAreReportedWithTheirPosition) {
    struct Case { std::string text; std::string expected; };
    const Case cases[] = {
        {"jump 2", "--do:1:1: step 1 'jump 2': unknown step 'jump' (expected hold, throw, wait, tap, click, frames, until, press, release, screen, run-to, "
                   "seed, dt or content)"},
        {"tap; hold", "--do:1:6: step 2 'hold': missing argument: usage 'hold SECONDS'"},
        {"hold abc", "step 1 'hold abc': expected a number of seconds, got 'abc'"},
        {"hold -1", "must not be negative, got '-1'"},
        {"wait 2s", "expected a number of seconds, got '2s'"},
        {"wait 1 2", "unexpected '2': usage 'wait SECONDS'"},
        {"wait nan", "expected a finite number, got 'nan'"},
        {"wait inf", "expected a finite number, got 'inf'"},
        {"wait 1e999", "'1e999'"},
        {"throw 1.5", "the bar fraction must be from 0 to 1, got '1.5'"},
        {"throw -0.1", "expected a bar fraction from 0 to 1, got '-0.1'"},
        {"tap 3", "expected 'tap' or 'tap X Y', got 1 argument"},
        {"tap 1 2 3", "unexpected '3': usage 'tap [X Y]'"},
        {"tap -4 2", "screen coordinates must not be negative, got '-4'"},
        {"tap 4 y", "expected a screen coordinate in pixels, got 'y'"},
        {"click", "missing argument: usage 'click NAME...'"},
        {"frames 2.5", "expected a whole number of frames, got '2.5'"},
        {"frames -3", "frame count must not be negative"},
        {"frames 99999999999999999999", "at most 216000 frames"},
        {"until", "missing argument: usage 'until EVENT [SECONDS]'"},
        {"until 3", "expected an event name, got '3'"},
        {"until OnX 0", "the time limit must be more than 0 seconds"},
        {"until OnX 5 6", "unexpected '6'"},
        {"tap\n\nwait\t1\n  Hold 1", "--do:4:3: step 3 'Hold 1': unknown step 'Hold'"},
        // Replay steps: frames from 1, in order; header steps once, before the run.
        {"press 0", "a frame number must be from 1 to 216000, got '0'"},
        {"release 216001", "a frame number must be from 1 to 216000"},
        {"press 3 1", "expected 'press FRAME' or 'press FRAME X Y', got 2 arguments"},
        {"press 3 1 2 4", "unexpected '4': usage 'press FRAME [X Y]'"},
        {"release 3 -5000 2", "screen coordinates are at least -4096 pixels, got '-5000'"},
        {"press 5; release 4", "step 2 'release 4': frame 4 comes after frame 5 of an earlier step"},
        {"run-to 9; screen 8 10 10", "frame 8 comes after frame 9"},
        {"screen 1 0 960", "a screen width in pixels must be from 1 to 4096, got '0'"},
        {"screen 1 540", "missing argument: usage 'screen FRAME WIDTH HEIGHT'"},
        {"seed -1", "expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {"seed 18446744073709551616", "got '18446744073709551616'"},
        {"dt 0.5", "seconds per frame must be from 0.001 to 0.1, got '0.5'"},
        {"content 0123", "expected a content checksum of 16 lowercase hexadecimal digits, got '0123'"},
        {"content 0123456789ABCDEF", "16 lowercase hexadecimal digits"},
        {"seed 1; seed 2", "step 2 'seed 2': 'seed' is given twice"},
        {"tap; content 0123456789abcdef", "'content' describes the run, so it must come before every step that runs frames"},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  got: " << error;
    }
}

// A program's own header word: parsed by its parser, written back as it wrote its value,
// read back from the header, and held to the header's rules like the engine's.
TEST(StepScript, AProgramsHeaderWordsFollowTheHeadersRules) {
    StepScript language;
    // The parser gets the arguments after the word, and the text it returns becomes the reason in
    // Parse's message. It reads a[0] without looking at the size, which relies on Parse checking
    // the argument count against the usage "N" first; the rows "coins" and "coins 1 2" below hold
    // Parse to that. The group passed is Drive, yet the word must end up in Header.
    language.AddHeader({"coins", "N", "coins before the run", engine::StepWord::Group::Drive,
                        [](const std::vector<std::string_view>& a, Step& s) {
                            int64_t n = 0;
                            std::string e = StepScript::ReadWhole(a[0], n, 0, 99, "a coin count");
                            // Written from the number and not copied from the argument, so "007"
                            // is stored, and later described, as "7".
                            s.value = std::to_string(n);
                            return e;
                        }});
    EXPECT_EQ(language.Words().back().group, engine::StepWord::Group::Header) << "a program's word is a header step";

    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(language.Parse("seed 2\ncoins 007\nhold 1", steps, error)) << error;
    EXPECT_TRUE(steps[1].header());
    EXPECT_EQ(StepScript::Describe(steps[1]), "coins 7");
    // The comparator is part of a map's type, so std::less<> has to be named here for the two maps
    // to compare.
    EXPECT_EQ(StepScript::HeaderOf(steps).words, (std::map<std::string, std::string, std::less<>>{{"coins", "7"}}));
    std::vector<Step> again;
    // What Describe writes must parse again to the same value; a recording written out as text
    // depends on it.
    ASSERT_TRUE(language.Parse(StepScript::Describe(steps[1]), again, error)) << error;
    EXPECT_EQ(again[0].value, "7");

    const struct {
        const char* text;
        const char* expected;
    } refused[] = {
        {"coins 100", "--do:1:1: step 1 'coins 100': a coin count must be from 0 to 99, got '100'"},
        {"coins", "missing argument: usage 'coins N'"},
        {"coins 1 2", "unexpected '2': usage 'coins N'"},
        {"coins 1; coins 2", "step 2 'coins 2': 'coins' is given twice"},
        {"tap; coins 1", "'coins' describes the run, so it must come before every step that runs frames"},
        {"coin 1", "(expected hold, throw, wait, tap, click, frames, until, press, release, screen, run-to, seed, dt, content or coins)"},
    };
    // ErrorOf cannot be used here: it builds a new StepScript, which has no "coins".
    for (const auto& c : refused) {
        EXPECT_FALSE(language.Parse(c.text, steps, error, "--do")) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << "\n  got: " << error;
    }
    // The engine's own language does not know it.
    EXPECT_NE(ErrorOf("coins 1").find("unknown step 'coins'"), std::string::npos);

    // This parser accepts everything, so the first three refusals can only come from the word:
    // added before, one of the engine's, or not a plain word. The fourth has a good name and no
    // parser.
    auto parser = [](const std::vector<std::string_view>&, Step&) { return std::string(); };
    EXPECT_THROW(language.AddHeader({"coins", "N", "again", {}, parser}), std::logic_error);
    EXPECT_THROW(language.AddHeader({"seed", "N", "the engine's", {}, parser}), std::logic_error);
    EXPECT_THROW(language.AddHeader({"Bad Word", "", "", {}, parser}), std::logic_error);
    EXPECT_THROW(language.AddHeader({"lives", "N", "no parser", {}, nullptr}), std::logic_error);
}
