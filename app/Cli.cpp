/*
 * Turns the command-line words into options to run with, a help text or an error message; it
 * prints nothing and opens no file. Parse finds the command, then for each option looks up its
 * Flag, checks that the command allows it and that it has not come before, and hands the value to
 * Apply, which checks and stores it. Rules that join several options are tested once all of them
 * are read. kFlags and Commands drive the parsing but HelpText is written by hand, so a new option
 * needs both tables, the help and the code that stores it.
 */
#include "app/Cli.h"

#include "engine/headless/StepScript.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Portable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace app {

namespace {

// What makes sense for each number (the help lists them): a window or picture no larger than
// the largest phone screen, a time step from 1 ms to 0.1 s, at most an hour of game time.
constexpr int kMaxSide = 4096;
constexpr double kMinDt = 0.001, kMaxDt = 0.1;
// Taken from StepScript, so --max-time follows a change made there. The message in Apply and the
// help spell the number out and have to be changed by hand.
constexpr double kMaxTime = engine::StepScript::kMaxSeconds;

// The kind of value an option takes. None tells Parse to take no value; with the other kinds it
// takes one, and Apply switches on the kind to check and store it. Options that share a kind are
// either told apart by name in Apply or stored in the same field.
enum class Value {
    None,         // a switch: --trace
    Directory,    // --content, --data
    Level,        // whole number >= 0
    Seed,         // whole number >= 0, 64 bits
    Delta,        // seconds, 0 < s <= 1
    Duration,     // seconds >= 0
    Steps,        // --do
    Script,       // --script FILE
    Record,       // --record FILE
    Png,          // --out FILE.png
    Size,         // WxH
    Count,        // whole number >= 1
};

// One option as the user types it, dashes included. The views point at string literals, so a Flag
// can be copied freely. The metavar appears in the "needs a value" message and is empty for
// switches.
struct Flag {
    std::string_view name;
    Value value;
    std::string_view metavar;
};

// Each option stands here once, however many commands take it. One that a command lists in
// Commands but that is absent here would be reported as unknown, because Parse looks here first.
constexpr Flag kFlags[] = {
    {"--content", Value::Directory, "DIR"},   {"--data", Value::Directory, "DIR"},
    {"--saved-level", Value::Level, "N"},     {"--seed", Value::Seed, "N"},
    {"--dt", Value::Delta, "S"},              {"--do", Value::Steps, "\"STEPS\""},
    {"--script", Value::Script, "FILE"},      {"--max-time", Value::Duration, "S"},
    {"--record", Value::Record, "FILE"},
    {"--trace", Value::None, ""},             {"--state", Value::None, ""},
    {"--out", Value::Png, "FILE.png"},        {"--window", Value::Size, "WxH"},
    {"--size", Value::Size, "WxH"},           {"--no-overlays", Value::None, ""},
    {"--preview-movers", Value::None, ""},
    {"--level", Value::Level, "N"},           {"--all", Value::None, ""},
    {"--json", Value::None, ""},              {"--jobs", Value::Count, "N"},
};

struct Command {
    std::string_view name;
    std::vector<std::string_view> flags;
};

// Built on the first call and unchanged afterwards, so the pointers FindCommand returns stay valid
// while the program runs. The order is also the one in which Parse names the owners of a misplaced
// option: "play --do" is told that it belongs to "sim, shot".
const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"play", {"--content", "--data", "--window", "--seed", "--record"}},
        {"sim", {"--content", "--data", "--saved-level", "--seed", "--dt", "--do", "--script", "--max-time", "--trace",
                 "--state"}},
        {"validate", {"--content"}},
        {"shot", {"--content", "--data", "--saved-level", "--do", "--script", "--out", "--size", "--no-overlays",
                  "--preview-movers"}},
        {"solve", {"--content", "--level", "--all", "--json", "--jobs"}},
    };
    return commands;
}

// Compares the whole name, case included, so neither "Sim" nor "si" is found. Null means no such
// command.
const Command* FindCommand(std::string_view name) {
    for (const Command& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

// The name must come without its "=value" part, which Parse cuts off first.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& f : kFlags)
        if (f.name == name) return &f;
    return nullptr;
}

bool Allows(const Command& c, std::string_view flag) {
    for (std::string_view f : c.flags)
        if (f == flag) return true;
    return false;
}

// An argument quoted back in a message: clipped, control bytes escaped.
std::string Q(std::string_view s) { return "'" + engine::EchoText(s) + "'"; }

// Each reader returns what is wrong with `text`, or an empty string.
template <class T> std::string ReadWhole(std::string_view text, T& out) {
    // Tested before parsing because from_chars treats a minus sign by type: an int would accept
    // -5, an unsigned type would call it no number. This way both get the same message.
    if (!text.empty() && text[0] == '-') return "must not be negative, got " + Q(text);
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit. For "12x" it reads 12 and leaves end before the 'x', so the comparison with the end
    // of the text refuses it.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Must come before the general test of ec, or a number with too many digits would be reported
    // as not being a whole number.
    if (ec == std::errc::result_out_of_range) return "is too large: " + Q(text);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "expects a whole number, got " + Q(text);
    return {};
}

std::string ReadSeconds(std::string_view text, double& out) {
    double v = 0;
    // Infinity and NaN are refused here because the range checks in Apply would let NaN through:
    // every < or > comparison with it is false.
    if (!engine::ParseDouble(text, v) || !std::isfinite(v))
        return "expects a number of seconds, got " + Q(text);
    out = v;
    return {};
}

// Splits at the first 'x' or 'X', so "540x960" gives the halves "540" and "960". w and h are
// written together at the end, or not at all.
std::string ReadSize(std::string_view text, int& w, int& h) {
    const std::string bad = "expects WIDTHxHEIGHT in pixels such as 540x960, got " + Q(text);
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return bad;
    std::string_view a = text.substr(0, x), b = text.substr(x + 1);
    int wv = 0, hv = 0;
    // Both halves go through the same steps, each with a pointer to its own target. Leftovers are
    // refused: "540x960x2" has the second half "960x2", where reading stops at the 'x' before the
    // end.
    for (auto [part, v] : {std::pair{a, &wv}, std::pair{b, &hv}}) {
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *v);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return bad;
    }
    // A minus sign is a valid start for an int, so "-5x10" passes the form check above and is
    // refused here, by its range.
    if (wv < 1 || hv < 1 || wv > kMaxSide || hv > kMaxSide)
        return "sides must be from 1 to " + std::to_string(kMaxSide) + " pixels, got " + Q(text);
    w = wv;
    h = hv;
    return {};
}

// Asks for at least one character before the extension: ".png" has four and is refused, "a.png"
// has five and passes. The case of the letters does not matter.
bool EndsWithPng(std::string_view s) {
    if (s.size() < 5) return false;
    std::string tail(s.substr(s.size() - 4));
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// Stores one option's value; returns what is wrong.
std::string Apply(const Flag& flag, std::string_view value, Options& o) {
    const std::string_view n = flag.name;
    switch (flag.value) {
        case Value::None: return {};
        case Value::Directory:
            if (value.empty()) return "expects a directory, got an empty value";
            (n == "--content" ? o.contentDir : o.dataDir) = std::string(value);
            return {};
        // --level and --saved-level both end up in savedLevel. No command allows the two together,
        // so one cannot overwrite the other.
        case Value::Level: {
            int v = 0;
            std::string e = ReadWhole(value, v);
            if (e.empty()) o.savedLevel = v;
            return e;
        }
        // On a refused value seedGiven is already set, and "12x" has even stored 12. Neither gets
        // out, since Parse answers an error with a fresh result and drops these options.
        case Value::Seed: o.seedGiven = true; return ReadWhole(value, o.seed);
        case Value::Delta: {
            double v = 0;
            if (std::string e = ReadSeconds(value, v); !e.empty()) return e;
            // The double is compared before it is narrowed to float. A typed 0.1 equals kMaxDt and
            // passes; as a float it would be slightly more than 0.1 and be refused.
            if (v < kMinDt || v > kMaxDt) return "must be from 0.001 to 0.1 seconds, got " + Q(value);
            o.dt = static_cast<float>(v);
            o.dtGiven = true;
            return {};
        }
        // Zero is accepted, and a maxTime of 0 is not the same as none: RunSim asks whether
        // maxTime holds a value, not whether the value is above zero.
        case Value::Duration: {
            double v = 0;
            if (std::string e = ReadSeconds(value, v); !e.empty()) return e;
            if (v < 0.0) return "must not be negative, got " + Q(value);
            if (v > kMaxTime) return "must be at most 3600 seconds (an hour of game time), got " + Q(value);
            o.maxTime = static_cast<float>(v);
            return {};
        }
        // Stored unread, even when empty. The steps are parsed when the command starts, so a
        // mistake in them is reported there and not by Parse.
        case Value::Steps: o.steps = std::string(value); return {};
        case Value::Script:
            // StartLevelRun takes an empty scriptFile to mean that --script was not given, so an
            // empty name must not get through.
            if (value.empty()) return "expects a file name, got an empty value";
            o.scriptFile = std::string(value);
            return {};
        case Value::Record:
            if (value.empty()) return "expects a file name, got an empty value";
            o.recordFile = std::string(value);
            return {};
        case Value::Png:
            if (!EndsWithPng(value)) return "expects a file name ending in .png, got " + Q(value);
            o.out = std::string(value);
            return {};
        // --window and --size fill the same width and height. play allows only the first and shot
        // only the second, so they never meet.
        case Value::Size: return ReadSize(value, o.width, o.height);
        case Value::Count: {
            int v = 0;
            std::string e = ReadWhole(value, v);
            // ReadWhole lets 0 pass, so the lower bound is tested here. Filling e also keeps the
            // line below from storing the value.
            if (e.empty() && v < 1) e = "must be 1 or more, got " + Q(value);
            if (e.empty()) o.jobs = v;
            return e;
        }
    }
    return {};
}

// The result carries the command's name and the message, and none of the options read so far. An
// empty command means that none was recognised.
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

// args begins with the command, not with the program's name. The result's kind says what to use:
// options for Run, text for Help and Error. Reading stops at the first problem, so one message
// comes back however many mistakes there are.
ParseResult Parse(const std::vector<std::string>& args) {
    if (args.empty()) return Error("", "no command given (expected play, sim, validate, shot or solve; see flexfling --help)");
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") return Help({});
    if (first == "help") {
        // Words after the command's name are ignored: "help sim extra" shows the help of sim.
        if (args.size() == 1) return Help({});
        if (!FindCommand(args[1])) return Error("", "help: unknown command " + Q(args[1]));
        return Help(args[1]);
    }
    const Command* command = FindCommand(first);
    if (!command) {
        // rfind from position 0 can match only at the very start, so this is a starts-with test.
        // It catches options put before the command, as in "--seed 3 sim".
        if (first.rfind("-", 0) == 0) return Error("", "expected a command before " + Q(first) + " (play, sim, validate, shot or solve)");
        return Error("", "unknown command " + Q(first) + " (expected play, sim, validate, shot or solve)");
    }
    // Looked for before any option is read, so that help wins over mistakes: "sim --dt abc --help"
    // shows the help and does not complain about abc. Every word is looked at, including one that
    // stands as an option's value.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i] == "--help" || args[i] == "-h") return Help(command->name);

    ParseResult r;
    r.kind = ParseResult::Kind::Run;
    r.options.command = std::string(command->name);
    // Holds the names from kFlags, which last as long as the program. Views of the local string
    // name would dangle after each turn of the loop.
    std::set<std::string_view> seen;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) return Error(command->name, "unexpected argument " + Q(arg));
        // Only the first '=' divides name and value, so a value may contain more of them. Without
        // one, eq is npos and substr gives the whole word as the name.
        const std::size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const Flag* flag = FindFlag(name);
        if (!flag) return Error(command->name, "unknown option " + Q(name) + " (see flexfling " + std::string(command->name) + " --help)");
        if (!Allows(*command, name)) {
            // The option exists but belongs elsewhere, so the message names the commands that take
            // it: "sim --jobs 2" is told that it belongs to solve.
            std::string owners;
            for (const Command& c : Commands())
                if (Allows(c, name)) owners += (owners.empty() ? "" : ", ") + std::string(c.name);
            return Error(command->name, name + " is not an option of " + std::string(command->name) + " (it belongs to " + owners + ")");
        }
        // insert reports whether the name was new. As the name is already cut from its value,
        // "--seed=1 --seed 2" counts as a repeat.
        if (!seen.insert(flag->name).second) return Error(command->name, name + " is given more than once");

        std::string value;
        if (flag->value == Value::None) {
            // Refuses "--trace=" as well, where the '=' is there but nothing follows.
            if (eq != std::string::npos) return Error(command->name, name + " takes no value");
        } else if (eq != std::string::npos) {
            // "--content=" counts as an empty value, not a missing one, and Apply decides whether
            // that will do. This form is also the way to pass a value that begins with two dashes.
            value = arg.substr(eq + 1);
        } else {
            // A following option is a forgotten value, not the value itself.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
                return Error(command->name, name + " needs a value: " + name + " " + std::string(flag->metavar));
            // Moves i past the value so that the loop does not read it as an option. A single dash
            // gets this far, so "--seed -5" is refused by ReadWhole with a message about negative
            // numbers.
            value = args[++i];
        }
        if (std::string why = Apply(*flag, value, r.options); !why.empty())
            return Error(command->name, name + " " + why);
        // Apply stores nothing for a switch, so each is set here by name. A new switch needs its
        // own line, or it would be accepted without effect.
        if (name == "--trace") r.options.trace = true;
        if (name == "--state") r.options.state = true;
        if (name == "--no-overlays") r.options.noOverlays = true;
        if (name == "--preview-movers") r.options.previewMovers = true;
        if (name == "--all") r.options.solveAll = true;
        if (name == "--json") r.options.json = true;
    }
    // Asks seen and not the stored text, because --do with an empty value leaves steps as empty as
    // if it had not been given.
    if (seen.count("--do") && seen.count("--script"))
        return Error(command->name, "--do and --script cannot be used together");
    // Each count is 0 or 1, so equal counts mean neither (0 and 0) or both (1 and 1), and both
    // cases are refused.
    if (command->name == "solve" && seen.count("--level") == seen.count("--all"))
        return Error(command->name, "give either --level N or --all");
    // Apply refuses an empty file name, so an empty out can only mean that --out was not given.
    if (command->name == "shot" && r.options.out.empty())
        return Error(command->name, "--out FILE.png is required");
    return r;
}

// The limits and defaults in these texts are plain words, so a change to kMaxSide, kMinDt or
// kMaxDt must be repeated here. The shot text contains a percent sign, so a caller must print the
// result as data and not as a printf format.
std::string HelpText(std::string_view command) {
    // A std::string and not a bare literal, because the sim text joins it with + and two literals
    // cannot be added that way.
    static const std::string kSteps =
        "Steps, separated by ';' or new lines ('#' starts a comment):\n"
        "  hold S           press, keep held S seconds of game time, release\n"
        "  throw F          press, hold until the throw bar first reaches at least F (0..1)\n"
        "                   while filling, or stops rising, and release on that frame\n"
        "  wait S           let S seconds of game time pass\n"
        "  tap              press for one frame, release on the next\n"
        "  tap X Y          the same at screen pixel X, Y (origin bottom-left, y up)\n"
        "  click NAME       tap the centre of the visible button on the object NAME\n"
        "                   (fails, exit code 1, when there is none)\n"
        "  frames N         run N frames\n"
        "  until EVENT [S]  run until the game event EVENT is raised, at most S seconds (default 30)\n"
        "Replay steps (play --record writes them; FRAME counts the frames of the run from 1):\n"
        "  press FRAME [X Y], release FRAME [X Y]   the pointer goes down / up before FRAME\n"
        "  screen FRAME W H  the screen is W x H pixels from FRAME on\n"
        "  run-to FRAME      run until FRAME frames have run\n"
        "  seed N, dt S, saved-level N, content CHECKSUM   the run's set-up, before any other\n"
        "                   step; a command-line option that disagrees is refused, and so is a\n"
        "                   content directory whose checksum is not CHECKSUM\n"
        "Seconds are at most 3600 (an hour of game time), N at most 216000, X and Y at most\n"
        "4096; a whole run stops after an hour of game time.\n";
    if (command == "play")
        return "usage: flexfling play [--content DIR] [--data DIR] [--window WxH] [--seed N] [--record FILE]\n"
               "\n"
               "Plays the game in a window, at a fixed step of 1/60 s whatever the display's rate.\n"
               "  --content DIR   content directory (default: content/ of the source tree)\n"
               "  --data DIR      data directory for the save file and the device id\n"
               "                  (default: the per-user data directory)\n"
               "  --window WxH    window size in pixels, each side at most 4096 (default 540x960)\n"
               "  --seed N        seed of the random generator (default 1)\n"
               "  --record FILE   write the session as a step script (replaced if it exists):\n"
               "                  flexfling sim --script FILE replays it exactly on the same content\n";
    if (command == "sim")
        return "usage: flexfling sim [--content DIR] [--data DIR] [--saved-level N] [--seed N] [--dt S]\n"
               "                     [--do \"STEPS\" | --script FILE] [--max-time S] [--trace] [--state]\n"
               "\n"
               "Runs the level scene without a window at a fixed time step. The same seed, step and\n"
               "content give the same run, bit for bit.\n"
               "  --content DIR     content directory (default: content/ of the source tree)\n"
               "  --data DIR        data directory: save file, device id (default: the per-user one)\n"
               "  --saved-level N   set the saved record's current level to N before the scene loads\n"
               "  --seed N          seed of the random generator (default 1)\n"
               "  --dt S            seconds per frame, from 0.001 to 0.1 (default 1/60)\n"
               "  --do \"STEPS\"      the steps to play (below)\n"
               "  --script FILE     read the steps from FILE\n"
               "  --max-time S      stop once S seconds of game time have passed (at most 3600),\n"
               "                    running on after the steps if they end sooner\n"
               "  --trace           print one JSON line per game event:\n"
               "                    {\"frame\":74,\"t\":1.2333,\"event\":\"OnGateTriggered\",\"args\":[\"adder\",5]}\n"
               "  --state           end with one JSON line {\"state\":{...}} describing the game\n"
               "\n" +
               kSteps +
               "\n"
               "Exit codes: 0 done; 1 a step timed out (until, throw) or failed (click); 2 bad\n"
               "arguments or content.\n";
    if (command == "validate")
        return "usage: flexfling validate [--content DIR]\n"
               "\n"
               "Loads every content file and prints each problem as\n"
               "'file: object/path: field: what is wrong', and each fault the game works around\n"
               "(a repeated key in a map: the first pair is used) as 'warning: ...'.\n"
               "Exit code 0 if there is none, 1 if there are only warnings, else 2.\n"
               "  --content DIR   content directory (default: content/ of the source tree)\n";
    if (command == "shot")
        return "usage: flexfling shot [--content DIR] [--data DIR] [--saved-level N] [--do \"STEPS\" | --script FILE]\n"
               "                      --out FILE.png"
               "                      [--size WxH] [--no-overlays] [--preview-movers]\n"
               "\n"
               "Plays the steps like sim, renders the last frame offscreen and writes it as a PNG.\n"
               "  --content DIR   content directory (default: content/ of the source tree)\n"
               "  --data DIR      data directory (default: the per-user one)\n"
               "  --saved-level N set the saved record's current level to N before the scene loads\n"
               "  --do \"STEPS\"    the steps to play (see flexfling sim --help)\n"
               "  --script FILE   read the steps from FILE (a recording of play, say)\n"
               "  --out FILE.png  the picture to write (required)\n"
               "  --size WxH      picture size in pixels, each side at most 4096 (default 540x960)\n"
               "  --no-overlays   leave the screen overlays out of the picture\n"
               "  --preview-movers  also draw every mover's sweep: nine ghost poses at 20% opacity\n"
               "\n"
               "Desktop only: it draws into an offscreen OpenGL ES context (EGL), which a browser\n"
               "has not; in the web build the page draws the game, and index.html?replay=FILE plays\n"
               "a step script in it (docs/web.md).\n";
    if (command == "solve")
        return "usage: flexfling solve (--level N | --all) [--content DIR] [--json] [--jobs N]\n"
               "\n"
               "Plays levels headless and proves each can be won: at every throw it tries every\n"
               "value the throw bar shows at 60 frames a second, rising and falling, and follows the\n"
               "best line to the final minigame. Prints per level the base windows, the player's\n"
               "levels, the minigame's result and a winning step script (for flexfling sim).\n"
               "  --level N       the level to solve, 1 for the first of design.json's list\n"
               "  --all           every level of the list\n"
               "  --content DIR   content directory (default: content/ of the source tree)\n"
               "  --json          one JSON object per level and line instead of the summary\n"
               "  --jobs N        tries played at once (default: the cores, at least 4, at most 8)\n"
               "\n"
               "Exit codes: 0 every level won, each stop on a base with a window of at least\n"
               "design.json's minimumBaseWindow; 1 otherwise (each problem named by level and\n"
               "segment); 2 bad arguments or content.\n"
               "\n"
               "Desktop only: every try is a process forked from the held throw, and a browser or\n"
               "node has no fork.\n";
    // Reached for the empty name, which Parse uses for the general help, and for any name not
    // handled above.
    return "usage: flexfling <command> [options]\n"
           "\n"
           "Commands:\n"
           "  play       play the game in a window\n"
           "  sim        run the level headless at a fixed time step, driven by steps\n"
           "  validate   check every content file\n"
           "  shot       run like sim and write the last frame as a PNG\n"
           "  solve      prove levels winnable and print their windows and winning scripts\n"
           "\n"
           "  flexfling play   [--content DIR] [--data DIR] [--window WxH] [--seed N] [--record FILE]\n"
           "  flexfling sim    [--content DIR] [--data DIR] [--saved-level N] [--seed N] [--dt S]\n"
           "                   [--do \"STEPS\" | --script FILE] [--max-time S] [--trace] [--state]\n"
           "  flexfling validate [--content DIR]\n"
           "  flexfling shot   [--content DIR] [--data DIR] [--saved-level N] [--do \"STEPS\" | --script FILE]\n"
           "                   --out FILE.png\n"
           "                   [--size WxH] [--no-overlays] [--preview-movers]\n"
           "  flexfling solve  (--level N | --all) [--content DIR] [--json] [--jobs N]\n"
           "\n"
           "'flexfling <command> --help' describes a command. Bad arguments or content exit with code 2.\n"
           "shot and solve are desktop tools (their --help says why); the web build is docs/web.md.\n";
}

}  // namespace app
