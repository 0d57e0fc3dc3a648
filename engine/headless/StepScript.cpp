/*
 * Converts step scripts to lists of Step and back. A table of built-in words fills words_ at
 * construction, and AddHeader() appends the program's own. Parse() cuts the text into steps, looks
 * up each first word, then checks the argument count, runs the word's parser and checks the step's
 * place among the others, stopping at the first problem. The helpers report through their return
 * value: an empty string is success, anything else is the message shown to the user. Describe()
 * writes a step in a form Parse() accepts, and HeaderOf() gathers the header steps of a parsed
 * list.
 */
#include "engine/headless/StepScript.h"

#include "engine/platform/EchoText.h"
#include "engine/platform/Portable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>

namespace engine {

namespace {

using Args = std::vector<std::string_view>;

// A piece of the script quoted in a message: clipped, control bytes escaped.
std::string Quote(std::string_view text) { return "'" + EchoText(text) + "'"; }

// A carriage return counts as space, so scripts with Windows line ends parse. The newline is
// missing on purpose: it ends a step, and Parse() handles it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The text is a view into the script, valid while the caller's text lives; the column counts from
// 1 for messages.
struct Token {
    std::string_view text;
    int column;
};

// The shortest decimal that reads back as `v` exactly, so a step written back parses to
// the same step ("0.5", "0.1", "0.6666666666666666").
std::string Describe(double v) {
    char buf[40];
    // 17 significant digits are enough to tell any two doubles apart, so the loop ends with an
    // exact text at the latest there. %g drops trailing zeros, so 0.5 stops at the first try as
    // "0.5".
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}
// The same for a float: the shortest that reads back as the same float.
std::string Describe(float v) {
    char buf[40];
    // The text is narrowed to float before comparing. 0.1f widened to double is about 0.100000001,
    // yet "0.1" already reads back as the same float, so the loop stops at 6 digits. Nine digits
    // are enough for any float.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
}

// Why `token` is not a non-negative number of seconds, or empty.
std::string ReadSeconds(std::string_view token, double& out) {
    // The sign is tested on the text, so "-0" is refused too. `out` is written only on success.
    if (!token.empty() && token[0] == '-') return "must not be negative, got " + Quote(token);
    double v = 0;
    if (!ParseDouble(token, v))
        return "expected a number of seconds, got " + Quote(token);
    // This has to come before the upper bound: comparisons with NaN are false, so a NaN would pass
    // it.
    if (!std::isfinite(v)) return "expected a finite number, got " + Quote(token);
    if (v > StepScript::kMaxSeconds)
        return "at most " + Describe(StepScript::kMaxSeconds) + " seconds (an hour of game time), got " + Quote(token);
    out = v;
    return {};
}

// Why `token` is not a screen coordinate in pixels, or empty: from 0 (or -kMaxPixels when
// `outside` allows a point beyond the window's left or bottom edge) to kMaxPixels.
std::string ReadPixels(std::string_view token, float& out, bool outside = false) {
    double v = 0;
    if (!ParseDouble(token, v) || !std::isfinite(v))
        return "expected a screen coordinate in pixels, got " + Quote(token);
    if (v < 0.0 && !outside) return "screen coordinates must not be negative, got " + Quote(token);
    if (v < -StepScript::kMaxPixels)
        return "screen coordinates are at least -" + std::to_string(int(StepScript::kMaxPixels)) + " pixels, got " + Quote(token);
    if (v > StepScript::kMaxPixels)
        return "screen coordinates are at most " + std::to_string(int(StepScript::kMaxPixels)) + " pixels, got " + Quote(token);
    out = static_cast<float>(v);
    return {};
}

// Why `token` is not a frame number (1 to kMaxFrames), or empty.
std::string ReadFrame(std::string_view token, int64_t& out) {
    return StepScript::ReadWhole(token, out, 1, StepScript::kMaxFrames, "a frame number");
}

// Letters, digits and '_', with no digit first. `until 30` therefore fails with a message about
// the event name and is not taken for a time limit.
bool IsEventName(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// ---- the engine's words ----

std::string ParseHold(const Args& a, Step& s) { return ReadSeconds(a[0], s.seconds); }
// Arguments are indexed without a size check here and in the other parsers, because Parse() calls
// CheckArity() first. Calling a parser directly needs the same check.
std::string ParseWait(const Args& a, Step& s) { return ReadSeconds(a[0], s.seconds); }

std::string ParseThrow(const Args& a, Step& s) {
    double f = 0;
    // ReadSeconds() is borrowed for its refusal of negative and non-numeric text, and its message
    // about seconds is replaced. "-0.5" fails here, while "2" reads well and fails on the next
    // line.
    if (!ReadSeconds(a[0], f).empty()) return "expected a bar fraction from 0 to 1, got " + Quote(a[0]);
    if (f > 1.0) return "the bar fraction must be from 0 to 1, got " + Quote(a[0]);
    s.fraction = static_cast<float>(f);
    return {};
}

// The argument pattern "[X Y]" allows none or two, so once there is a first argument the second
// exists as well.
std::string ParseTap(const Args& a, Step& s) {
    if (a.empty()) return {};
    s.at = true;
    if (std::string e = ReadPixels(a[0], s.x); !e.empty()) return e;
    return ReadPixels(a[1], s.y);
}

// The words are joined by single spaces, so `click Play   Again` looks for "Play Again", whatever
// spacing the script used.
std::string ParseClick(const Args& a, Step& s) {
    for (std::size_t i = 0; i < a.size(); ++i) s.name += (i > 0 ? " " : "") + std::string(a[i]);
    return {};
}

// Zero frames is a valid count, unlike a frame number, which starts at 1. from_chars stops at the
// first character that does not fit, so comparing `end` with the token's end is what refuses
// "12x".
std::string ParseFrames(const Args& a, Step& s) {
    const std::string_view t = a[0];
    int64_t n = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    const std::string tooMany = "at most " + std::to_string(StepScript::kMaxFrames) + " frames (an hour at 60 a second), got " + Quote(t);
    if (ec == std::errc::result_out_of_range) return tooMany;
    if (ec != std::errc() || end != t.data() + t.size()) return "expected a whole number of frames, got " + Quote(t);
    if (n < 0) return "frame count must not be negative, got " + Quote(t);
    if (n > StepScript::kMaxFrames) return tooMany;
    s.frames = n;
    return {};
}

// The limit is filled in even when the script gives none, so Describe() can write it every time.
std::string ParseUntil(const Args& a, Step& s) {
    if (!IsEventName(a[0])) return "expected an event name, got " + Quote(a[0]);
    s.event = std::string(a[0]);
    s.seconds = StepScript::kDefaultUntilSeconds;
    if (a.size() == 2) {
        if (std::string e = ReadSeconds(a[1], s.seconds); !e.empty()) return e;
        // ReadSeconds() lets 0 through, but a wait with no time to run in would be pointless, so
        // it is refused here.
        if (s.seconds <= 0.0) return "the time limit must be more than 0 seconds";
    }
    return {};
}

// `true` admits negative coordinates, so a recorded drag that ends left of or below the window can
// be replayed. `tap` does not allow them.
std::string ParsePointer(const Args& a, Step& s) {
    if (std::string e = ReadFrame(a[0], s.frames); !e.empty()) return e;
    if (a.size() == 1) return {};
    s.at = true;
    if (std::string e = ReadPixels(a[1], s.x, true); !e.empty()) return e;
    return ReadPixels(a[2], s.y, true);
}

// Sizes must be whole and at least 1 pixel. They share the x and y fields with the pointer steps,
// and Describe() turns them back into whole numbers.
std::string ParseScreen(const Args& a, Step& s) {
    if (std::string e = ReadFrame(a[0], s.frames); !e.empty()) return e;
    int64_t w = 0, h = 0;
    const int64_t most = int64_t(StepScript::kMaxPixels);
    if (std::string e = StepScript::ReadWhole(a[1], w, 1, most, "a screen width in pixels"); !e.empty()) return e;
    if (std::string e = StepScript::ReadWhole(a[2], h, 1, most, "a screen height in pixels"); !e.empty()) return e;
    s.x = float(w);
    s.y = float(h);
    return {};
}

std::string ParseRunTo(const Args& a, Step& s) { return ReadFrame(a[0], s.frames); }

// The whole 64-bit unsigned range is accepted. For "12x" from_chars has already stored 12 in
// s.seed when the test fails; that does no harm, as Parse() drops a step whose parser reports a
// problem.
std::string ParseSeed(const Args& a, Step& s) {
    const std::string_view v = a[0];
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s.seed);
    if (v.empty() || v[0] == '-' || ec != std::errc() || end != v.data() + v.size())
        return "expected a whole number from 0 to 18446744073709551615, got " + Quote(v);
    return {};
}

std::string ParseDt(const Args& a, Step& s) {
    if (std::string e = ReadSeconds(a[0], s.seconds); !e.empty()) return e;
    // The lower bound also refuses 0, which ReadSeconds() accepts, so a script cannot ask for
    // frames of no length.
    if (s.seconds < StepScript::kMinDt || s.seconds > StepScript::kMaxDt)
        return "seconds per frame must be from " + Describe(StepScript::kMinDt) + " to " + Describe(StepScript::kMaxDt) +
               ", got " + Quote(a[0]);
    return {};
}

// Only the shape is checked here, not whether the checksum matches any content. Uppercase digits
// are refused, so a checksum has a single spelling.
std::string ParseContent(const Args& a, Step& s) {
    const std::string_view v = a[0];
    bool hex = v.size() == 16;
    for (char c : v) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!hex) return "expected a content checksum of 16 lowercase hexadecimal digits, got " + Quote(v);
    s.name = std::string(v);
    return {};
}

using Group = StepWord::Group;

// `arguments` is more than help text: ArityOf() reads it to decide how many arguments the word
// accepts, so an edit there changes what parses. Plain pointers keep the table constexpr; the
// StepScript constructor turns each row into a StepWord.
struct BuiltIn {
    Step::Kind kind;
    const char* word;
    const char* arguments;
    const char* usage;
    Group group;
    std::string (*parse)(const Args&, Step&);
};

// The engine's words, in the order help lists them.
constexpr BuiltIn kBuiltIns[] = {
    {Step::Kind::Hold, "hold", "SECONDS", "press, keep the pointer held SECONDS of game time, release", Group::Drive, ParseHold},
    {Step::Kind::Throw, "throw", "FRACTION",
     "press, hold until the throw bar first reaches at least FRACTION (0..1) while filling, or stops rising, and release on "
     "that frame",
     Group::Drive, ParseThrow},
    {Step::Kind::Wait, "wait", "SECONDS", "let SECONDS of game time pass", Group::Drive, ParseWait},
    {Step::Kind::Tap, "tap", "[X Y]",
     "press for one frame, release on the next; at screen pixel X, Y when given (origin bottom-left, y up), where the pointer "
     "then stays",
     Group::Drive, ParseTap},
    {Step::Kind::Click, "click", "NAME...",
     "tap the centre of the visible, clickable button on the object NAME (the rest of the step); fails when there is none",
     Group::Drive, ParseClick},
    {Step::Kind::Frames, "frames", "COUNT", "run COUNT frames", Group::Drive, ParseFrames},
    {Step::Kind::Until, "until", "EVENT [SECONDS]",
     "run until the game event EVENT is raised, at most SECONDS (default 30); gives up (a timed-out step) after that",
     Group::Drive, ParseUntil},
    {Step::Kind::Press, "press", "FRAME [X Y]", "the pointer goes down before frame FRAME (at screen pixel X, Y)",
     Group::AtFrame, ParsePointer},
    {Step::Kind::Release, "release", "FRAME [X Y]",
     "the pointer goes up before frame FRAME; a press and a release at one frame are seen in that frame and the next",
     Group::AtFrame, ParsePointer},
    {Step::Kind::Screen, "screen", "FRAME WIDTH HEIGHT", "the screen is WIDTH x HEIGHT pixels from frame FRAME on",
     Group::AtFrame, ParseScreen},
    {Step::Kind::RunTo, "run-to", "FRAME", "run until FRAME frames have run", Group::AtFrame, ParseRunTo},
    {Step::Kind::Seed, "seed", "N", "the random generator's seed", Group::Header, ParseSeed},
    {Step::Kind::Dt, "dt", "SECONDS", "seconds per frame, from 0.001 to 0.1", Group::Header, ParseDt},
    {Step::Kind::Content, "content", "CHECKSUM",
     "the checksum of the content the script was recorded with (16 hexadecimal digits); other content is refused",
     Group::Header, ParseContent},
};

// Words added by AddHeader() share one kind that is not in the table, so they would come out as
// "?"; Describe() takes their name from the step.
const char* WordOf(Step::Kind kind) {
    for (const BuiltIn& b : kBuiltIns)
        if (b.kind == kind) return b.word;
    return "?";
}

// How many arguments `spec` takes: `least` without the bracketed groups, then one more
// allowed count per group given ("FRAME [X Y]": 1 or 3); `rest` when the last takes the
// rest of the step ("NAME...").
struct Arity {
    std::vector<std::size_t> counts;
    bool rest = false;
};
// "FRAME [X Y]" counts one plain word, then two in the group; the ']' records 1 and then 1 + 2 =
// 3, giving {1, 3}. "[X Y]" gives {0, 2}, and a pattern without brackets gets its single count
// after the loop. Groups must come last and must not be nested: a plain word after the final ']'
// would not be counted.
Arity ArityOf(std::string_view spec) {
    Arity a;
    std::size_t n = 0, group = 0;
    bool inGroup = false;
    std::size_t i = 0;
    while (i < spec.size()) {
        if (spec[i] == ' ') { ++i; continue; }
        if (spec[i] == '[') { inGroup = true; group = 0; ++i; continue; }
        if (spec[i] == ']') {
            if (a.counts.empty()) a.counts.push_back(n);
            n += group;
            a.counts.push_back(n);
            inGroup = false;
            ++i;
            continue;
        }
        std::size_t end = spec.find_first_of(" []", i);
        if (end == std::string_view::npos) end = spec.size();
        if (spec.substr(i, end - i).ends_with("...")) a.rest = true;
        (inGroup ? group : n) += 1;
        i = end;
    }
    if (a.counts.empty()) a.counts.push_back(n);
    return a;
}

// Why `args` do not fit `word`'s arguments, or empty.
std::string CheckArity(const StepWord& word, const Args& args) {
    const Arity a = ArityOf(word.arguments);
    const std::string usage = word.word + (word.arguments.empty() ? "" : " " + word.arguments);
    const std::size_t n = args.size(), least = a.counts.front(), most = a.counts.back();
    if (n < least) return "missing argument: usage '" + usage + "'";
    // With "NAME..." any number from the least up fits: `click Play Again` has two arguments where
    // the pattern names one.
    if (a.rest) return {};
    // args[most] is the first argument too many, so the message points at the place where the step
    // went wrong.
    if (n > most) return "unexpected " + Quote(args[most]) + ": usage '" + usage + "'";
    for (std::size_t c : a.counts)
        if (c == n) return {};
    // A group given in part: name the forms that fit.
    std::string forms;
    // Getting here takes at least two allowed counts, since a single one is settled by the tests
    // above. `press 5 10` has two arguments where {1, 3} are allowed, and gives: expected 'press
    // FRAME' or 'press FRAME X Y', got 2 arguments.
    std::size_t shown = 0;
    for (std::size_t c : a.counts) {
        std::string form = word.word;
        std::size_t taken = 0;
        // Each form is the word plus the first `c` names of the pattern, with spaces and brackets
        // skipped. For c = 0 the loop does not run and the form is the bare word, such as 'tap'.
        for (std::size_t i = 0; i < word.arguments.size() && taken < c;) {
            if (word.arguments[i] == ' ' || word.arguments[i] == '[' || word.arguments[i] == ']') { ++i; continue; }
            std::size_t end = word.arguments.find_first_of(" []", i);
            if (end == std::string::npos) end = word.arguments.size();
            form += " " + word.arguments.substr(i, end - i);
            ++taken;
            i = end;
        }
        forms += std::string(shown == 0 ? "" : shown + 1 == a.counts.size() ? " or " : ", ") + "'" + form + "'";
        ++shown;
    }
    return "expected " + forms + ", got " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
}

// These limits keep a word in one piece when Parse() cuts the text: it holds no space, ';' or '#'.
// A '-' is allowed inside, as in "run-to", but not at either end.
bool IsWord(std::string_view w) {
    if (w.empty() || w.front() == '-' || w.back() == '-') return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// Why `step` cannot come where it stands, given the steps before it (`state`), or empty.
struct OrderState {
    bool ran = false;        // a step that runs frames came before
    int64_t lastFrame = 0;   // the FRAME of the last step at a frame
    std::set<std::string, std::less<>> headers;  // header words seen
};
// Works on the kind and frame that the word's parser has just stored, so it must run after it. One
// OrderState lives for one Parse() call.
std::string CheckOrder(const Step& step, std::string_view word, OrderState& state) {
    if (step.header()) {
        const std::string w(word);
        // The insert comes before the test of `ran`, so a repeated header is reported as a repeat
        // even when it also stands too late.
        if (!state.headers.insert(w).second) return "'" + w + "' is given twice";
        if (state.ran) return "'" + w + "' describes the run, so it must come before every step that runs frames";
        return {};
    }
    state.ran = true;
    if (step.atFrame()) {
        // Equal frames are allowed, so `press 10; release 10` passes and `press 10; release 9`
        // does not. Steps such as `wait` leave lastFrame alone, because the frames they take are
        // not known until the run; the runner fails a step whose frame has already passed.
        if (step.frames < state.lastFrame)
            return "frame " + std::to_string(step.frames) + " comes after frame " + std::to_string(state.lastFrame) +
                   " of an earlier step";
        state.lastFrame = step.frames;
    }
    return {};
}

}  // namespace

std::string StepScript::ReadWhole(std::string_view token, int64_t& out, int64_t least, int64_t most, const char* what) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    // A number too big for int64_t and a whole number outside the bounds share this message, so
    // frame 0 is told the allowed range. "12x" falls through to the next test, since it is not a
    // whole number at all.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == token.data() + token.size() && (v < least || v > most)))
        return std::string(what) + " must be from " + std::to_string(least) + " to " + std::to_string(most) + ", got " + Quote(token);
    if (ec != std::errc() || end != token.data() + token.size()) return std::string("expected ") + what + ", got " + Quote(token);
    out = v;
    return {};
}

StepScript::StepScript() {
    for (const BuiltIn& b : kBuiltIns) {
        const Step::Kind kind = b.kind;
        auto parse = b.parse;
        // The wrapper sets the kind before calling the parser. `press` and `release` share
        // ParsePointer, so the kind is all that tells their steps apart.
        words_.push_back({b.word, b.arguments, b.usage, b.group, [kind, parse](const Args& a, Step& s) {
                              s.kind = kind;
                              return parse(a, s);
                          }});
    }
}

// A bad registration is a mistake in the program, not in a script, so it throws std::logic_error
// instead of returning a message. A name already in use is refused because Find() returns the
// first match and the new word would not be reached.
void StepScript::AddHeader(StepWord word) {
    if (!IsWord(word.word)) throw std::logic_error("step word '" + EchoText(word.word) + "' is not lowercase letters, digits and '-'");
    if (Find(word.word)) throw std::logic_error("step word '" + word.word + "' is taken");
    if (!word.parse) throw std::logic_error("step word '" + word.word + "' has no parser");
    word.group = StepWord::Group::Header;
    auto parse = std::move(word.parse);
    const std::string name = word.word;
    // The wrapper marks the step as the caller's and names it before the caller's parser runs.
    // That parser should put its result in s.value, which is what Describe() and HeaderOf() read,
    // and leave the name alone.
    word.parse = [parse = std::move(parse), name](const Args& a, Step& s) {
        s.kind = Step::Kind::Header;
        s.name = name;
        return parse(a, s);
    };
    words_.push_back(std::move(word));
}

// Null means the word is unknown. The pointer leads into words_, so do not keep it across a call
// to AddHeader().
const StepWord* StepScript::Find(std::string_view word) const {
    for (const StepWord& w : words_)
        if (w.word == word) return &w;
    return nullptr;
}

// On failure `steps` still holds the steps read before the bad one, so callers must go by the
// return value and not by whether the list is empty.
bool StepScript::Parse(std::string_view text, std::vector<Step>& steps, std::string& error, std::string_view source) const {
    steps.clear();
    error.clear();
    int line = 1, column = 1;
    std::size_t i = 0;
    int number = 0;
    OrderState order;
    while (i <= text.size()) {
        // One step: up to ';', a new line, a comment or the end.
        std::vector<Token> tokens;
        const int stepLine = line;
        // `begin` and `end` enclose the step from its first token to its last, without the space
        // around it. In "  wait  1 ; tap" the first step is quoted as 'wait  1' at column 3, and
        // the second starts at column 13.
        std::size_t begin = std::string_view::npos, end = i;
        while (i < text.size() && text[i] != ';' && text[i] != '\n' && text[i] != '#') {
            if (IsSpace(text[i])) {
                ++i;
                ++column;
                continue;
            }
            std::size_t start = i;
            const int startColumn = column;
            // ';' and '#' end a token even without a space before them, so "wait 1;tap" is two
            // steps.
            while (i < text.size() && !IsSpace(text[i]) && text[i] != ';' && text[i] != '\n' && text[i] != '#') {
                ++i;
                ++column;
            }
            tokens.push_back({text.substr(start, i - start), startColumn});
            if (begin == std::string_view::npos) begin = start;
            end = i;
        }
        // A comment runs to the newline, so a ';' inside it starts no step. The column is not
        // advanced, since what follows is either a new line, which resets it, or the end.
        if (i < text.size() && text[i] == '#')
            while (i < text.size() && text[i] != '\n') ++i;
        // Blank lines, lone comments and doubled ';' leave no tokens and are passed over without
        // being numbered.
        if (!tokens.empty()) {
            Step step;
            step.line = stepLine;
            step.column = tokens[0].column;
            step.text = EchoText(text.substr(begin, end - begin));
            ++number;
            std::string why;
            const std::string_view word = tokens[0].text;
            if (const StepWord* w = Find(word)) {
                Args args;
                for (std::size_t k = 1; k < tokens.size(); ++k) args.push_back(tokens[k].text);
                why = CheckArity(*w, args);
                // The order matters: the count check protects the parser's indexing, and
                // CheckOrder() needs the fields the parser fills.
                if (why.empty()) why = w->parse(args, step);
                if (why.empty()) why = CheckOrder(step, w->word, order);
            } else {
                std::string known;
                for (std::size_t k = 0; k < words_.size(); ++k)
                    known += (k == 0 ? "" : k + 1 == words_.size() ? " or " : ", ") + words_[k].word;
                why = "unknown step " + Quote(word) + " (expected " + known + ")";
            }
            if (!why.empty()) {
                // For "tap; wait -1" from the source "steps" this reads: steps:1:6: step 2 'wait
                // -1': must not be negative, got '-1'.
                error = EchoText(source) + ":" + std::to_string(step.line) + ":" + std::to_string(step.column) +
                        ": step " + std::to_string(number) + " '" + step.text + "': " + why;
                return false;
            }
            steps.push_back(std::move(step));
        }
        // Leaving here at the end of the text keeps the code below from reading past it. Otherwise
        // the character at `i` is a ';' or a newline, and it is stepped over.
        if (i >= text.size()) break;
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        ++i;
    }
    return true;
}

std::string StepScript::Describe(const Step& step) {
    const std::string word = step.kind == Step::Kind::Header ? step.name : WordOf(step.kind);
    // The engine:: prefix is needed: inside this member the plain name Describe finds the class's
    // own function and hides the number formatters.
    auto at = [&] { return step.at ? " " + engine::Describe(step.x) + " " + engine::Describe(step.y) : std::string(); };
    switch (step.kind) {
        case Step::Kind::Hold:
        case Step::Kind::Wait:
        case Step::Kind::Dt: return word + " " + engine::Describe(step.seconds);
        case Step::Kind::Throw: return word + " " + engine::Describe(step.fraction);
        case Step::Kind::Tap: return word + at();
        case Step::Kind::Click:
        case Step::Kind::Content: return word + " " + step.name;
        case Step::Kind::Frames:
        case Step::Kind::RunTo: return word + " " + std::to_string(step.frames);
        case Step::Kind::Until: return word + " " + step.event + " " + engine::Describe(step.seconds);
        case Step::Kind::Press:
        case Step::Kind::Release: return word + " " + std::to_string(step.frames) + at();
        case Step::Kind::Screen:
            // Written through int64_t because ReadWhole() reads digits only; the float formatter
            // would turn 1000000 into "1e+06", which it refuses.
            return word + " " + std::to_string(step.frames) + " " + std::to_string(int64_t(step.x)) + " " +
                   std::to_string(int64_t(step.y));
        case Step::Kind::Seed: return word + " " + std::to_string(step.seed);
        // A header word that takes no argument is written alone, without a trailing space.
        case Step::Kind::Header: return step.value.empty() ? word : word + " " + step.value;
    }
    return "?";
}

// Headers the list lacks leave their ScriptHeader field at its initial value, and steps that drive
// the run are skipped. If a hand-built list repeats a header the last one wins; Parse() refuses
// such repeats.
ScriptHeader StepScript::HeaderOf(const std::vector<Step>& steps) {
    ScriptHeader h;
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Kind::Seed: h.seed = s.seed; break;
            case Step::Kind::Dt: h.dt = s.seconds; break;
            case Step::Kind::Content: h.content = s.name; break;
            case Step::Kind::Header: h.words[s.name] = s.value; break;
            default: break;
        }
    }
    return h;
}

}  // namespace engine
