/*
 * Turns the program's arguments into options, a help text or an error message, and writes the help
 * and usage text. Parse looks up the command, then matches each further argument with a row of
 * kFlags, whose reader or switch writes straight into the result's options; the command's option
 * groups are checked last, once every option has been seen. The help walks the same two tables the
 * other way: groups become usage items, and Flow wraps them to the page width. The code prints
 * nothing and keeps no state between calls; text goes back to the caller.
 */
#include "app/common/Cli.h"

#include "app/common/Commands.h"
#include "app/common/LevelSteps.h"
#include "engine/headless/StepScript.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Portable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace app {

namespace {

// What makes sense for each number (the help lists them): a window or picture no larger than
// the largest phone screen, a time step from 1 ms to 0.1 s, at most an hour of game time.
constexpr int kMaxSide = 4096;
// The bounds belong to the step language. The help strings and messages in kFlags spell them out
// as 0.001, 0.1 and 3600, so those have to change with them.
constexpr double kMinDt = engine::StepScript::kMinDt, kMaxDt = engine::StepScript::kMaxDt;
constexpr double kMaxTime = engine::StepScript::kMaxSeconds;
// `solve --jobs`: tries played at once; more only crowds the machine (the help says so).
constexpr int kMaxJobs = 8;
// Help and usage lines are wrapped to this many columns.
constexpr std::size_t kWidth = 96;

// An argument quoted back in a message: clipped, control bytes escaped.
std::string Q(std::string_view s) { return "'" + engine::EchoText(s) + "'"; }

// Each reader returns what is wrong with `text`, or an empty string.
template <class T> std::string ReadWhole(std::string_view text, T& out) {
    // The sign is looked at first, since from_chars reads "-5" into a signed type but fails on it
    // for an unsigned one; this way both give the same message.
    if (!text.empty() && text[0] == '-') return "must not be negative, got " + Q(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Overflow is told apart before the general test, which would otherwise say that a long run of
    // digits is not a whole number.
    if (ec == std::errc::result_out_of_range) return "is too large: " + Q(text);
    // The end pointer must reach the end of the text: "12ab" stops at 'a' and is refused, though
    // out already holds 12. A caller that must keep its old value on an error reads into a local
    // first.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "expects a whole number, got " + Q(text);
    return {};
}

std::string ReadSeconds(std::string_view text, double& out) {
    double v = 0;
    // NaN has to be stopped here, because it compares false with everything and would pass a
    // caller's test such as s < kMinDt || s > kMaxDt.
    if (!engine::ParseDouble(text, v) || !std::isfinite(v))
        return "expects a number of seconds, got " + Q(text);
    out = v;
    return {};
}

// Both sides are read into locals and checked before w and h are written, so a refused size leaves
// the caller's values as they were.
std::string ReadSize(std::string_view text, int& w, int& h) {
    const std::string bad = "expects WIDTHxHEIGHT in pixels such as 540x960, got " + Q(text);
    // The first x splits the text. In "540x960x2" the second part is "960x2", where from_chars
    // stops at the x, so the whole size is refused.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return bad;
    std::string_view a = text.substr(0, x), b = text.substr(x + 1);
    int wv = 0, hv = 0;
    // Each part is paired with the address of its number, so one loop body fills both wv and hv.
    for (auto [part, v] : {std::pair{a, &wv}, std::pair{b, &hv}}) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *v);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return bad;
    }
    // A negative side such as "-5x10" parses as an int and is caught here by the lower bound.
    if (wv < 1 || hv < 1 || wv > kMaxSide || hv > kMaxSide)
        return "sides must be from 1 to " + std::to_string(kMaxSide) + " pixels, got " + Q(text);
    w = wv;
    h = hv;
    return {};
}

// Sets out only on success, so an empty optional keeps meaning that no level was given. Neither 0
// nor a number beyond the last level is refused here.
std::string ReadLevel(std::string_view value, std::optional<int>& out) {
    int v = 0;
    std::string e = ReadWhole(value, v);
    if (e.empty()) out = v;
    return e;
}

// "--script=" reaches this with an empty value. It has to be an error, because StartLevelRun takes
// an empty scriptFile to mean that no script was given.
std::string ReadFile(std::string_view value, std::string& out) {
    if (value.empty()) return "expects a file name, got an empty value";
    out = std::string(value);
    return {};
}

// An empty directory stands for the default that is filled in later, so an explicit empty value is
// refused rather than mistaken for it.
std::string ReadDirectory(std::string_view value, std::string& out) {
    if (value.empty()) return "expects a directory, got an empty value";
    out = std::string(value);
    return {};
}

bool EndsWithPng(std::string_view s) {
    // Five characters are the least that leave a name before the extension: "a.PNG" passes, ".png"
    // alone does not.
    if (s.size() < 5) return false;
    std::string tail(s.substr(s.size() - 4));
    // The cast to unsigned char is needed because tolower is undefined for a negative char, which
    // bytes above 127 are where char is signed.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// One option: its value in usage lines ("" for a switch), what it does, and either how its
// value is read into the options (returning what is wrong) or, for a switch, the option it
// turns on.
struct Flag {
    // The key, with its two dashes. It must be spelled as in the command table's flags strings,
    // since look-ups compare the whole text.
    std::string_view name;
    // Being empty is what makes Parse refuse a value for this option.
    std::string_view metavar;
    std::string_view help;
    // A plain function pointer is enough because the readers capture nothing, and it lets the
    // table be constexpr.
    std::string (*read)(std::string_view value, Options& o) = nullptr;
    // A row sets either this or read: Parse calls read without a null test whenever this is null.
    bool Options::*on = nullptr;
};

// Two rows may feed the same field: --window and --size both set width and height, --level and
// --saved-level both set savedLevel. That works because no command takes both options of such a
// pair.
constexpr Flag kFlags[] = {
    {"--content", "DIR", "content directory (default: content/ of the source tree)",
     [](std::string_view v, Options& o) { return ReadDirectory(v, o.contentDir); }},
    {"--data", "DIR", "data directory: the save file, the settings, the device id (default: the per-user one)",
     [](std::string_view v, Options& o) { return ReadDirectory(v, o.dataDir); }},
    {"--saved-level", "N", "set the saved record's current level to N before the scene loads",
     [](std::string_view v, Options& o) { return ReadLevel(v, o.savedLevel); }},
    {"--seed", "N", "seed of the random generator (default: 1; play: a new one each session)",
     [](std::string_view v, Options& o) {
         // Lets ApplyHeader tell an explicit --seed 1 from the default. It is set even when the
         // number turns out bad, which does no harm, as Parse then returns a fresh result without
         // these options.
         o.seedGiven = true;
         return ReadWhole(v, o.seed);
     }},
    {"--dt", "S", "seconds per frame, from 0.001 to 0.1 (default 1/60)",
     [](std::string_view v, Options& o) {
         double s = 0;
         if (std::string e = ReadSeconds(v, s); !e.empty()) return e;
         // The range is tested on the double, before narrowing. 0.1 as a float is about
         // 0.1000000015, so a test after the conversion would refuse the upper limit itself.
         if (s < kMinDt || s > kMaxDt) return "must be from 0.001 to 0.1 seconds, got " + Q(v);
         o.dt = static_cast<float>(s);
         o.dtGiven = true;
         return std::string();
     }},
    {"--do", "\"STEPS\"", "the steps to play (below)",
     [](std::string_view v, Options& o) {
         // Kept as raw text; the step language parses it when the run is started. An empty string
         // is accepted.
         o.steps = std::string(v);
         return std::string();
     }},
    {"--script", "FILE", "read the steps from FILE (a recording of play, say)",
     [](std::string_view v, Options& o) { return ReadFile(v, o.scriptFile); }},
    {"--max-time", "S",
     "stop once S seconds of game time have passed (at most 3600), running on after the steps if they end sooner",
     [](std::string_view v, Options& o) {
         double s = 0;
         if (std::string e = ReadSeconds(v, s); !e.empty()) return e;
         if (s < 0.0) return "must not be negative, got " + Q(v);
         if (s > kMaxTime) return "must be at most 3600 seconds (an hour of game time), got " + Q(v);
         o.maxTime = static_cast<float>(s);
         return std::string();
     }},
    {"--record", "FILE",
     "write the session as a step script (replaced if it exists): flexfling sim --script FILE replays it exactly on the "
     "same content",
     [](std::string_view v, Options& o) { return ReadFile(v, o.recordFile); }},
    {"--trace", "", "print one JSON line per game event: {\"frame\":74,\"t\":1.2333,\"event\":\"OnGateTriggered\",\"args\":[\"adder\",5]}",
     nullptr, &Options::trace},
    {"--state", "", "end with one JSON line {\"state\":{...}} describing the game",
     nullptr, &Options::state},
    {"--out", "FILE.png", "the picture to write",
     [](std::string_view v, Options& o) {
         if (!EndsWithPng(v)) return "expects a file name ending in .png, got " + Q(v);
         o.out = std::string(v);
         return std::string();
     }},
    {"--window", "WxH", "window size in pixels, each side at most 4096 (default 540x960)",
     [](std::string_view v, Options& o) { return ReadSize(v, o.width, o.height); }},
    {"--size", "WxH", "picture size in pixels, each side at most 4096 (default 540x960)",
     [](std::string_view v, Options& o) { return ReadSize(v, o.width, o.height); }},
    {"--no-overlays", "", "leave the screen overlays out of the picture",
     nullptr, &Options::noOverlays},
    {"--preview-movers", "", "also draw every mover's sweep: nine ghost poses at 20% opacity",
     nullptr, &Options::previewMovers},
    {"--level", "N", "the level to solve, 1 for the first of design.json's list",
     [](std::string_view v, Options& o) { return ReadLevel(v, o.savedLevel); }},
    {"--all", "", "every level of the list",
     nullptr, &Options::solveAll},
    {"--json", "", "one JSON object per level and line instead of the summary",
     nullptr, &Options::json},
    {"--jobs", "N", "tries played at once (default: the cores this process may use, at least 4, at most 8)",
     [](std::string_view v, Options& o) {
         int n = 0;
         std::string e = ReadWhole(v, n);
         // The range is tested only if the text was a number, so the first problem found is the
         // one reported. "9" reads well and then fails here, leaving o.jobs untouched.
         if (e.empty() && (n < 1 || n > kMaxJobs)) e = "must be from 1 to " + std::to_string(kMaxJobs) + ", got " + Q(v);
         if (e.empty()) o.jobs = n;
         return e;
     }},
    {"--players", "N", "also predict a typical player's pass rate from N simulated attempts (1 to 100000)",
     [](std::string_view v, Options& o) {
         int n = 0;
         std::string e = ReadWhole(v, n);
         // The least is 1, so --players 0 is refused rather than taken as leaving the prediction
         // out.
         if (e.empty() && (n < 1 || n > 100000)) e = "must be from 1 to 100000, got " + Q(v);
         if (e.empty()) o.players = n;
         return e;
     }},
};

// Matches the full name only, with no abbreviations. The pointer is into the static table and
// stays valid; an unknown name gives null.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& f : kFlags)
        if (f.name == name) return &f;
    return nullptr;
}

// "--seed N", "--trace".
std::string WithValue(std::string_view flag) {
    // An option that is not in the table comes back bare instead of failing.
    const Flag* f = FindFlag(flag);
    return std::string(flag) + (f && !f->metavar.empty() ? " " + std::string(f->metavar) : "");
}

// "play, sim, validate, shot or solve".
std::string CommandList(std::string_view last = " or ") {
    std::string out;
    const auto commands = Commands();
    // The first entry is tested before the last one, so a list of one gets no separator. With five
    // commands the entries at 1 to 3 get ", " and the one at 4 gets the last joint.
    for (std::size_t i = 0; i < commands.size(); ++i)
        out += (i == 0 ? "" : i + 1 == commands.size() ? std::string(last) : ", ") + std::string(commands[i].name);
    return out;
}

// "--do and --script", "--level N or --all".
std::string Alternatives(const FlagGroup& g, std::string_view joint, bool values) {
    // Parse uses both forms: with values to say what to give, without them to say which options
    // clash.
    std::string out;
    for (std::size_t i = 0; i < g.flags.size(); ++i)
        out += (i == 0 ? "" : i + 1 == g.flags.size() ? std::string(joint) : ", ") +
               (values ? WithValue(g.flags[i]) : std::string(g.flags[i]));
    return out;
}

// ---- text layout ----

// Appends `items` to `out`, which ends in a line `column` wide, separated by spaces and
// wrapped to kWidth: a wrapped line starts with `indent` spaces. An item is never split.
void Flow(std::string& out, std::size_t column, std::size_t indent, const std::vector<std::string>& items) {
    bool first = true;
    for (const std::string& item : items) {
        // The extra 1 is the space before the item. From column 90 an item of 5 characters ends
        // exactly at 96 and stays; one of 6 moves to the next line. The first item is exempt, so
        // an over-wide one does not leave an empty line before it.
        if (!first && column + 1 + item.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += item;
        column += item.size();
        first = false;
    }
    // The newline is added even for an empty list, so whatever follows starts on a new line;
    // HelpText relies on this when it splits the usage text.
    out += '\n';
}

// Runs of spaces count as one gap and give no empty words. Only the space character separates.
std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        words.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// A paragraph of running text.
std::string Paragraph(std::string_view text) {
    std::string out;
    Flow(out, 0, 0, WordsOf(text));
    return out;
}

// Rows of "  LEFT  text", the texts in one column.
struct Row {
    std::string left;
    std::string text;
};
// `width`: the left column's least width (several tables lined up).
std::string Table(const std::vector<Row>& rows, std::size_t width = 0) {
    for (const Row& r : rows) width = std::max(width, r.left.size());
    // Two spaces before the left text and at least two after it. With a width of 10 the texts
    // start at column 14, and a left text of 6 is padded with 14 - 2 - 6 = 6 spaces.
    const std::size_t column = 2 + width + 2;
    std::string out;
    for (const Row& r : rows) {
        out += "  " + r.left + std::string(column - 2 - r.left.size(), ' ');
        Flow(out, column, column, WordsOf(r.text));
    }
    return out;
}

// "[--content DIR]", "[--do \"STEPS\" | --script FILE]", "--out FILE.png", "(--level N | --all)".
std::vector<std::string> UsageItems(const Command& c) {
    // Each group becomes one string, spaces included, so Flow cannot break a line between its
    // alternatives.
    std::vector<std::string> items;
    for (const FlagGroup& g : FlagGroups(c)) {
        std::string item;
        for (std::size_t i = 0; i < g.flags.size(); ++i) item += (i == 0 ? "" : " | ") + WithValue(g.flags[i]);
        // Square brackets mark an optional group and parentheses a required choice; a single
        // required option stays bare. This is the notation FlagGroups reads, with the values
        // added.
        if (!g.required) item = "[" + item + "]";
        else if (g.flags.size() > 1) item = "(" + item + ")";
        items.push_back(item);
    }
    return items;
}

std::string StepsHelp() {
    const engine::StepScript language = LevelSteps();
    using Group = engine::StepWord::Group;
    std::size_t width = 0;
    auto rows = [&](Group group) {
        std::vector<Row> out;
        for (const engine::StepWord& w : language.Words())
            if (w.group == group) out.push_back({w.word + (w.arguments.empty() ? "" : " " + w.arguments), w.usage});
        return out;
    };
    // A first pass over all three groups finds the widest left text, because each table alone
    // would choose its own column. The table lambda below refers to width and so must not be
    // called before this loop is done.
    for (Group g : {Group::Drive, Group::AtFrame, Group::Header})
        for (const Row& r : rows(g)) width = std::max(width, r.left.size());
    auto table = [&](Group g) { return Table(rows(g), width); };
    return Paragraph("Steps, separated by ';' or new lines ('#' starts a comment):") + table(Group::Drive) +
           Paragraph("Steps at a frame, as play --record writes them (FRAME counts the run's frames from 1):") +
           table(Group::AtFrame) +
           Paragraph("Header steps: the run's set-up, each at most once and before any other step; a command-line option "
                     "that disagrees with one is refused:") +
           table(Group::Header) +
           Paragraph("SECONDS are at most " + std::to_string(int(engine::StepScript::kMaxSeconds)) +
                     " (an hour of game time), COUNT and FRAME at most " + std::to_string(engine::StepScript::kMaxFrames) +
                     ", X and Y at most " + std::to_string(int(engine::StepScript::kMaxPixels)) +
                     "; a whole run stops after an hour of game time.");
}

std::string CommandHelp(const Command& c) {
    std::string out = "usage: flexfling " + std::string(c.name) + " ";
    // The text so far is a single line, so its length is both the current column and the indent:
    // "usage: flexfling sim " is 21 characters, and wrapped options line up at column 21.
    Flow(out, out.size(), out.size(), UsageItems(c));
    out += "\n" + Paragraph(c.about);
    std::vector<Row> rows;
    // FindFlag's result is used without a null test, so every option named in the command table
    // needs a row in kFlags.
    for (const FlagGroup& g : FlagGroups(c))
        for (std::string_view f : g.flags) rows.push_back({WithValue(f), std::string(FindFlag(f)->help)});
    out += Table(rows);
    // The step language is explained just for commands that take steps, which are sim and shot.
    if (Takes(c, "--do")) out += "\n" + StepsHelp();
    if (!c.exits.empty()) out += "\n" + Paragraph(c.exits);
    return out;
}

// Starts from a new ParseResult, so values read before the problem was found do not reach the
// caller; only the command's name does.
ParseResult Error(std::string_view command, std::string message) {
    ParseResult r;
    r.kind = ParseResult::Kind::Error;
    r.options.command = std::string(command);
    r.text = std::move(message);
    return r;
}

ParseResult Help(std::string_view command) {
    ParseResult r;
    r.kind = ParseResult::Kind::Help;
    r.text = HelpText(command);
    return r;
}

}  // namespace

// Stops at the first problem and returns it. Options are handled from left to right, so with
// several mistakes the leftmost is reported, and group mistakes come up only when each option is
// good by itself.
ParseResult Parse(const std::vector<std::string>& args) {
    if (args.empty()) return Error("", "no command given (expected " + CommandList() + "; see flexfling --help)");
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") return Help({});
    if (first == "help") {
        if (args.size() == 1) return Help({});
        if (!FindCommand(args[1])) return Error("", "help: unknown command " + Q(args[1]));
        return Help(args[1]);
    }
    const Command* command = FindCommand(first);
    if (!command) {
        // Catches options put first, as in "--seed 5 sim", where calling "--seed" an unknown
        // command would mislead.
        if (first.rfind("-", 0) == 0) return Error("", "expected a command before " + Q(first) + " (" + CommandList() + ")");
        return Error("", "unknown command " + Q(first) + " (expected " + CommandList() + ")");
    }
    // Looks for a help request before anything else is checked, so "sim --bogus --help" shows the
    // help of sim instead of an error.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--help" || args[i] == "-h") return Help(command->name);

    const std::string name(command->name);
    ParseResult r;
    r.kind = ParseResult::Kind::Run;
    r.options.command = name;
    // Holds views of the names in kFlags, not of the local option string, which is gone after each
    // round of the loop.
    std::set<std::string_view> seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) return Error(name, "unexpected argument " + Q(arg));
        const std::size_t eq = arg.find('=');
        // Without an '=' eq is npos and substr takes the whole argument. Only the first '='
        // splits, so "--do=a=b" gives the value "a=b".
        const std::string option = arg.substr(0, eq);
        const Flag* flag = FindFlag(option);
        if (!flag) return Error(name, "unknown option " + Q(option) + " (see flexfling " + name + " --help)");
        // The option exists but not for this command. For "play --trace" the loop collects "sim",
        // and the message names it as the owner.
        if (!Takes(*command, option)) {
            std::string owners;
            for (const Command& c : Commands())
                if (Takes(c, option)) owners += (owners.empty() ? "" : ", ") + std::string(c.name);
            return Error(name, option + " is not an option of " + name + " (it belongs to " + owners + ")");
        }
        // insert reports false for a name already in the set, so "--seed 5 --seed=5" is refused
        // even though both values agree.
        if (!seen.insert(flag->name).second) return Error(name, option + " is given more than once");

        std::string value;
        if (flag->metavar.empty()) {
            if (eq != std::string::npos) return Error(name, option + " takes no value");
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else {
            // A following option is a forgotten value, not the value itself.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return Error(name, option + " needs a value: " + WithValue(option));
            // Advancing i keeps the loop from reading the value as an argument of its own. A value
            // that starts with two dashes can still be given after '='; one with a single dash,
            // such as "-5", goes on to the reader.
            value = args[++i];
        }
        if (flag->on) r.options.*(flag->on) = true;
        else if (std::string why = flag->read(value, r.options); !why.empty()) return Error(name, option + " " + why);
    }
    // Groups can be judged only now, since a later argument might have supplied a missing option
    // or a clashing one.
    for (const FlagGroup& g : FlagGroups(*command)) {
        std::size_t given = 0;
        for (std::string_view f : g.flags) given += seen.count(f);
        // A single required option gets a plainer message: shot without --out says "--out FILE.png
        // is required".
        if (g.required && g.flags.size() == 1 && given == 0) return Error(name, WithValue(g.flags[0]) + " is required");
        // Both none and too many fail here: solve with neither or with both says "give either
        // --level N or --all".
        if (g.required && g.flags.size() > 1 && given != 1) return Error(name, "give either " + Alternatives(g, " or ", true));
        // What is left for this test is an optional group, such as sim's --do and --script given
        // at once.
        if (given > 1) return Error(name, Alternatives(g, " and ", false) + " cannot be used together");
    }
    return r;
}

// An unknown name gets the overview too, so Parse checks the name given to "help" before calling
// this.
std::string HelpText(std::string_view command) {
    if (const Command* c = FindCommand(command)) return CommandHelp(*c);
    std::vector<Row> rows;
    for (const Command& c : Commands()) rows.push_back({std::string(c.name), std::string(c.summary)});
    std::string out = "usage: flexfling <command> [options]\n\nCommands:\n" + Table(rows) + "\n";
    std::string usage = UsageLines();
    // Indents each usage line by two spaces. The search for a newline succeeds each time because
    // the text ends in one, and substr keeps it; after the last line at equals the size and the
    // loop ends.
    for (std::size_t at = 0; at < usage.size();) {
        const std::size_t end = usage.find('\n', at);
        out += "  " + usage.substr(at, end - at + 1);
        at = end + 1;
    }
    return out + "\n" +
           Paragraph("'flexfling <command> --help' describes a command. Bad arguments or content exit with code 2.");
}

std::string UsageLines() {
    // Shorter names are padded to this, so that most lines start their options in one column.
    constexpr std::size_t kNameColumn = 6;
    std::string out;
    for (const Command& c : Commands()) {
        std::string line = "flexfling " + std::string(c.name);
        // "sim" gets three spaces, so its options start at column 17, as do those of play, shot
        // and solve. "validate" is longer than 6 and starts its options at column 19.
        if (c.name.size() < kNameColumn) line += std::string(kNameColumn - c.name.size(), ' ');
        const std::size_t column = line.size() + 1;
        line += ' ';
        out += line;
        Flow(out, column, column, UsageItems(c));
    }
    return out;
}

}  // namespace app
