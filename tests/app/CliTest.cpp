/*
 * Checks the command-line parser by feeding it argument lists and inspecting the ParseResult: its
 * kind (Run, Help or Error), the options it filled, and the text it produced. Good lines are
 * compared option by option, while help and error lines are driven from tables of input and
 * expected text. Two further tests walk the program's own command and step tables, so that a new
 * command, option or step word is held to the help text and the README without editing the test.
 */
#include "app/common/Cli.h"
#include "app/common/Commands.h"
#include "app/common/LevelSteps.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using app::Parse;
using app::ParseResult;

namespace {

// Splits on whitespace only and knows no quoting. An argument with a space in it, such as "tap;
// wait 1", or an empty one has to be passed to Parse as an explicit list.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

TEST(Cli, GoodCommandLines) {
    {
        // Mixes the two ways of giving a value, "--content c" and "--data=d". The seed is 2^64 -
        // 1, the largest unsigned 64-bit value, so a parser that went through a signed or floating
        // type would fail here.
        ParseResult r = Parse({"sim", "--content", "c", "--data=d", "--saved-level", "3", "--seed", "18446744073709551615",
                               "--dt", "0.02", "--do", "tap; wait 1", "--max-time", "12.5", "--trace", "--state"});
        // The kind is asserted before any option is read, and the parser's text is printed on
        // failure, since it names the argument that was refused.
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        const app::Options& o = r.options;
        EXPECT_EQ(o.command, "sim");
        EXPECT_EQ(o.contentDir, "c");
        EXPECT_EQ(o.dataDir, "d");
        EXPECT_EQ(o.savedLevel, 3);
        EXPECT_EQ(o.seed, 18446744073709551615ull);
        EXPECT_FLOAT_EQ(o.dt, 0.02f);
        EXPECT_EQ(o.steps, "tap; wait 1");
        EXPECT_EQ(o.scriptFile, "");
        // maxTime is optional; value_or(-1) turns a missing value into an ordinary mismatch.
        EXPECT_FLOAT_EQ(o.maxTime.value_or(-1), 12.5f);
        EXPECT_TRUE(o.trace);
        EXPECT_TRUE(o.state);
    }
    {
        ParseResult r = Parse({"sim"});
        ASSERT_EQ(r.kind, ParseResult::Kind::Run);
        EXPECT_EQ(r.options.seed, 1u);
        EXPECT_FLOAT_EQ(r.options.dt, 1.0f / 60.0f);
        // The saved level and the time limit stay unset when not given, so a command can tell "not
        // given" from a real value such as level 0.
        EXPECT_FALSE(r.options.savedLevel);
        EXPECT_FALSE(r.options.maxTime);
        EXPECT_TRUE(r.options.contentDir.empty()) << "main() fills the defaults";
    }
    {
        ParseResult r = Parse(Words("play --window 720x1280"));
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        EXPECT_EQ(r.options.width, 720);
        EXPECT_EQ(r.options.height, 1280);
        // The seed has a default of 1, so its value alone cannot show whether the user chose it;
        // seedGiven carries that.
        EXPECT_FALSE(r.options.seedGiven);
        EXPECT_EQ(r.options.recordFile, "");
    }
    {
        ParseResult r = Parse(Words("play --record session.steps --seed 9"));
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        EXPECT_EQ(r.options.recordFile, "session.steps");
        EXPECT_EQ(r.options.seed, 9u);
        EXPECT_TRUE(r.options.seedGiven) << "a recording's header must agree with it";
        ParseResult shot = Parse(Words("shot --out p.png --script session.steps"));
        ASSERT_EQ(shot.kind, ParseResult::Kind::Run) << shot.text;
        EXPECT_EQ(shot.options.scriptFile, "session.steps");
        EXPECT_FALSE(shot.options.dtGiven);
        // dtGiven follows the same pattern as seedGiven: false for the shot line above, true once
        // --dt appears, whatever value it has.
        EXPECT_TRUE(Parse(Words("sim --dt 0.02")).options.dtGiven);
    }
    {
        // Letter case is ignored in the .png ending and in the size separator: "pic.PNG" and
        // "100X200" both pass, and the file name keeps its case.
        ParseResult r = Parse(Words("shot --out pic.PNG --size 100X200 --do=tap"));
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        EXPECT_EQ(r.options.out, "pic.PNG");
        EXPECT_EQ(r.options.width, 100);
        EXPECT_EQ(r.options.height, 200);
        EXPECT_EQ(r.options.steps, "tap");
        EXPECT_FALSE(r.options.noOverlays);
        EXPECT_FALSE(r.options.savedLevel);
    }
    {
        ParseResult r = Parse(Words("shot --out pic.png --saved-level 13 --no-overlays"));
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        EXPECT_TRUE(r.options.noOverlays);
        EXPECT_EQ(r.options.savedLevel, 13);
    }
    EXPECT_EQ(Parse(Words("validate --content x")).kind, ParseResult::Kind::Run);
    {
        ParseResult r = Parse(Words("solve --all --json --jobs 2"));
        ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
        EXPECT_TRUE(r.options.solveAll);
        EXPECT_TRUE(r.options.json);
        EXPECT_EQ(r.options.jobs, 2);
        ParseResult one = Parse(Words("solve --level 7"));
        ASSERT_EQ(one.kind, ParseResult::Kind::Run) << one.text;
        // solve's --level is stored in savedLevel, the same field that --saved-level fills for sim
        // and shot.
        EXPECT_EQ(one.options.savedLevel, 7);
        EXPECT_FALSE(one.options.solveAll);
    }
}

// The command table names only options the option table knows, each described in its help;
// a windowed command is run by the program, every other by its entry in the table.
TEST(Cli, EveryCommandsOptionsAreKnownAndDescribed) {
    // Walks the real command table, so a command added there is covered at once.
    for (const app::Command& c : app::Commands()) {
        const std::string help = app::HelpText(c.name);
        for (const app::FlagGroup& g : app::FlagGroups(c))
            for (std::string_view f : g.flags) {
                // The option is given alone, without the value it may need, so the parse may well
                // end in an error. Only the "unknown option" error counts as a failure: it would
                // mean that the command lists a flag the option table lacks.
                const ParseResult r = Parse({std::string(c.name), std::string(f)});
                EXPECT_EQ(r.text.find("unknown option"), std::string::npos) << c.name << " " << f << ": " << r.text;
                // The newline and two spaces tie the match to the start of an indented help line;
                // a flag merely mentioned within a sentence does not count as described.
                EXPECT_NE(help.find("\n  " + std::string(f)), std::string::npos) << c.name << " --help does not describe " << f;
            }
        // Checks both directions: a windowed command must have no run entry, and a command without
        // a window must have one.
        EXPECT_EQ(c.windowed, c.run == nullptr) << c.name;
    }
}

TEST(Cli, ScriptNamesAFileTheCommandReads) {
    // Nothing is read while parsing: a missing file is the command's to report (LevelRunTest).
    ParseResult r = Parse({"sim", "--script", "absent/steps.txt"});
    ASSERT_EQ(r.kind, ParseResult::Kind::Run) << r.text;
    EXPECT_EQ(r.options.scriptFile, "absent/steps.txt");
    EXPECT_EQ(r.options.steps, "");
}

TEST(Cli, HelpForEveryCommand) {
    struct Case { std::string line; std::string mustContain; };
    // Covers help asked for by flag, by short flag and by the help command, both for the whole
    // program and for one command. Each expected text is a fragment of the output, so the wording
    // around it can change freely.
    const Case cases[] = {
        {"--help", "usage: flexfling <command>"},
        {"-h", "usage: flexfling <command>"},
        {"help", "usage: flexfling <command>"},
        {"help sim", "usage: flexfling sim"},
        {"sim --help", "until EVENT [SECONDS]"},
        {"sim --help", "saved-level N"},
        {"sim --seed 3 -h", "usage: flexfling sim"},
        {"play --help", "--window WxH"},
        {"validate --help", "file: object/path: field: what is wrong"},
        {"shot --help", "--out FILE.png"},
        {"sim --seed bad --help", "usage: flexfling sim"},  // help wins over a bad value
    };
    for (const Case& c : cases) {
        ParseResult r = Parse(Words(c.line));
        // ASSERT leaves the whole test at the first line of the wrong kind, so the cases after it
        // are not tried; a missing fragment below only records a failure and goes on.
        ASSERT_EQ(r.kind, ParseResult::Kind::Help) << c.line << ": " << r.text;
        EXPECT_NE(r.text.find(c.mustContain), std::string::npos) << c.line;
    }
}

// Each bad line must yield an error that names the culprit and, for many cases, the accepted range
// or form. The table holds argument lists, not strings to split, because it includes an empty
// list, empty values and control bytes.
TEST(Cli, BadCommandLinesAreNamed) {
    struct Case { std::vector<std::string> args; std::string expected; };
    // The expected text need only occur somewhere in the message. Some cases therefore pin the
    // full wording once, such as "--dt must be from 0.001 to 0.1 seconds, got '-0.1'", and their
    // neighbours check just the part that tells one error from another.
    const Case cases[] = {
        {{}, "no command given"},
        {{"fly"}, "unknown command 'fly'"},
        {{"--seed", "3"}, "expected a command before '--seed'"},
        {{"help", "fly"}, "unknown command 'fly'"},
        {{"sim", "--speed", "3"}, "unknown option '--speed'"},
        {{"sim", "--window", "5x5"}, "--window is not an option of sim (it belongs to play)"},
        {{"validate", "--data", "d"}, "--data is not an option of validate (it belongs to play, sim, shot)"},
        {{"sim", "extra"}, "unexpected argument 'extra'"},
        {{"solve"}, "give either --level N or --all"},
        {{"solve", "--all", "--level", "2"}, "give either --level N or --all"},
        {{"solve", "--all", "--jobs", "0"}, "--jobs must be from 1 to 8, got '0'"},
        {{"solve", "--all", "--jobs", "100000"}, "--jobs must be from 1 to 8, got '100000'"},
        {{"solve", "--all", "--window", "2x2"}, "--window is not an option of solve"},
        {{"solve", "--all", "--players", "0"}, "--players must be from 1 to 100000"},
        {{"sim", "--seed"}, "--seed needs a value: --seed N"},
        {{"sim", "--seed", "--trace"}, "--seed needs a value"},
        {{"sim", "--seed", "abc"}, "--seed expects a whole number, got 'abc'"},
        {{"sim", "--seed", "-1"}, "--seed must not be negative"},
        {{"sim", "--seed", "1.5"}, "--seed expects a whole number, got '1.5'"},
        {{"sim", "--seed", "99999999999999999999"}, "--seed is too large"},
        {{"sim", "--seed", "1", "--seed", "2"}, "--seed is given more than once"},
        {{"sim", "--saved-level", "-2"}, "--saved-level must not be negative"},
        {{"sim", "--saved-level", "3000000000"}, "--saved-level is too large"},
        {{"sim", "--dt", "-0.1"}, "--dt must be from 0.001 to 0.1 seconds, got '-0.1'"},
        {{"sim", "--dt", "0"}, "--dt must be from 0.001 to 0.1 seconds"},
        {{"sim", "--dt", "2"}, "--dt must be from 0.001 to 0.1 seconds"},
        {{"sim", "--dt", "1/60"}, "--dt expects a number of seconds, got '1/60'"},
        {{"sim", "--dt", "nan"}, "--dt expects a number of seconds"},
        // Numbers that would never finish, or take the machine's memory.
        {{"sim", "--dt", "1e-50"}, "--dt must be from 0.001 to 0.1 seconds"},
        {{"sim", "--dt", "1e-30"}, "--dt must be from 0.001 to 0.1 seconds"},
        {{"sim", "--max-time", "1e39"}, "--max-time must be at most 3600 seconds (an hour of game time), got '1e39'"},
        {{"sim", "--max-time", "3600.5"}, "--max-time must be at most 3600"},
        {{"shot", "--out", "p.png", "--size", "16384x16384"}, "--size sides must be from 1 to 4096 pixels"},
        // An argument is quoted back clipped and with control bytes escaped.
        {{"sim", "--seed", "\x1b]2;owned\x07"}, "--seed expects a whole number, got '\\x1b]2;owned\\x07'"},
        {{"sim", "--" + std::string(100000, 'x')}, "unknown option '--xxxxxxxx"},
        {{"sim", "--max-time", "-5"}, "--max-time must not be negative"},
        {{"sim", "--max-time", "soon"}, "--max-time expects a number of seconds"},
        {{"sim", "--trace=yes"}, "--trace takes no value"},
        {{"sim", "--script="}, "--script expects a file name, got an empty value"},
        {{"play", "--record="}, "--record expects a file name, got an empty value"},
        {{"sim", "--record", "f"}, "--record is not an option of sim (it belongs to play)"},
        {{"sim", "--content="}, "--content expects a directory, got an empty value"},
        {{"play", "--window", "540"}, "--window expects WIDTHxHEIGHT"},
        {{"play", "--window", "0x960"}, "sides must be from 1 to 4096"},
        {{"play", "--window", "540x"}, "--window expects WIDTHxHEIGHT"},
        {{"play", "--window", "-540x960"}, "sides must be from 1"},
        {{"play", "--window", "100000x5"}, "sides must be from 1 to 4096"},
        {{"shot"}, "--out FILE.png is required"},
        {{"shot", "--out", "pic.jpg"}, "--out expects a file name ending in .png, got 'pic.jpg'"},
        {{"shot", "--out", "p.png", "--size", "axb"}, "--size expects WIDTHxHEIGHT"},
    };
    for (const Case& c : cases) {
        ParseResult r = Parse(c.args);
        std::string line;
        // Rebuilds the command line for the failure messages only; Parse has already been given
        // the separate arguments.
        for (auto& a : c.args) line += a + " ";
        ASSERT_EQ(r.kind, ParseResult::Kind::Error) << line;
        EXPECT_NE(r.text.find(c.expected), std::string::npos) << line << "\n  got: " << r.text;
        // Bounds the message whatever the input: the option made of 100000 x's must come back
        // clipped, not quoted whole.
        EXPECT_LT(r.text.size(), 500u) << line;
    }
}

TEST(Cli, DoAndScriptTogetherIsAnError) {
    testsupport::TempDir dir;
    const std::string file = (dir / "s.txt").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Parse runs. As the file exists, the error can only come from using the two
    // options together.
    std::ofstream(file) << "tap";
    ParseResult r = Parse({"sim", "--script", file, "--do", "tap"});
    ASSERT_EQ(r.kind, ParseResult::Kind::Error);
    // Compares the whole text, unlike the table above, so any added detail would show up here.
    EXPECT_EQ(r.text, "--do and --script cannot be used together");
    // The command is filled in even though parsing failed, so a caller can still tell which
    // command the error belongs to.
    EXPECT_EQ(r.options.command, "sim");
}

// The README's "Command line" section follows the tables the parser and the help are made
// from: its block of usage lines is UsageLines(), each command has its paragraph, and each
// step word of the level runs is named.
TEST(Cli, TheReadmesCommandSectionFollowsTheTables) {
    // FF_SOURCE_DIR must be a string macro that names the source tree, so the test finds the
    // README whatever directory it is run from.
    std::ifstream in(std::string(FF_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    // The extra parentheses around the first iterator are needed: without them C++ would read the
    // line as the declaration of a function.
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = readme.find("\n## Command line\n");
    ASSERT_NE(start, std::string::npos) << "README.md has no '## Command line' section";
    // The search starts one character on, so the section's own heading is not found again. If this
    // is the last section, find returns npos, the length becomes huge, and substr stops at the end
    // of the text.
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    // The opening fence and its newline take 4 characters, so the search for the closing fence
    // starts after them and cannot match the opening one.
    const std::size_t open = section.find("```\n"), close = section.find("```", open + 4);
    ASSERT_NE(close, std::string::npos) << "the section has no block of usage lines";
    // The compared block runs up to the closing fence and so includes the newline before it;
    // UsageLines() has to end with that newline too.
    EXPECT_EQ(section.substr(open + 4, close - open - 4), app::UsageLines())
        << "README.md's usage lines are not the commands' (Commands.cpp); the block should read:\n"
        << app::UsageLines();
    // The closing backtick makes the name match exactly, and the leading dash asks for a list
    // entry, not a passing mention.
    for (const app::Command& c : app::Commands())
        EXPECT_NE(section.find("- `" + std::string(c.name) + "`"), std::string::npos)
            << "README.md's command section does not describe " << c.name;
    // The script is kept in a named variable so that it outlives the loop over its words.
    const engine::StepScript steps = app::LevelSteps();
    // Only the opening backtick is matched here, because a step may be written with its arguments:
    // "`until EVENT" satisfies the word "until".
    for (const engine::StepWord& w : steps.Words())
        EXPECT_NE(section.find("`" + w.word), std::string::npos) << "README.md's command section does not name the step " << w.word;
}
