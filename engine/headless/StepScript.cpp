#include "engine/headless/StepScript.h"

#include "engine/platform/EchoText.h"
#include "engine/platform/Portable.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// A piece of the script quoted in a message: clipped, control bytes escaped.
std::string Quote(std::string_view text) { return "'" + EchoText(text) + "'"; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

struct Token {
    std::string_view text;
    int column;
};

// The shortest decimal that reads back as `v` exactly, so a step written back parses to
// the same step ("0.5", "0.1", "0.6666666666666666").
std::string Describe(double v) {
    char buf[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}
// The same for a float: the shortest that reads back as the same float.
std::string Describe(float v) {
    char buf[40];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
}

// Why `token` is not a non-negative number of seconds, or empty.
std::string ReadSeconds(std::string_view token, double& out) {
    if (!token.empty() && token[0] == '-') return "must not be negative, got " + Quote(token);
    double v = 0;
    if (!ParseDouble(token, v))
        return "expected a number of seconds, got " + Quote(token);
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

// Why `token` is not a whole number from `least` to `most` (`what` names it), or empty.
std::string ReadWhole(std::string_view token, int64_t& out, int64_t least, int64_t most, const char* what) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && end == token.data() + token.size() && (v < least || v > most)))
        return std::string(what) + " must be from " + std::to_string(least) + " to " + std::to_string(most) + ", got " + Quote(token);
    if (ec != std::errc() || end != token.data() + token.size()) return std::string("expected ") + what + ", got " + Quote(token);
    out = v;
    return {};
}

// Why `token` is not a frame number (1 to kMaxFrames), or empty.
std::string ReadFrame(std::string_view token, int64_t& out) {
    return ReadWhole(token, out, 1, StepScript::kMaxFrames, "a frame number");
}

bool IsEventName(std::string_view s) {
    if (s.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

// Fills `step` from its tokens; returns what is wrong, or empty.
std::string ParseStep(const std::vector<Token>& t, Step& step) {
    const std::string_view word = t[0].text;
    const std::size_t args = t.size() - 1;
    auto arity = [&](std::size_t least, std::size_t most, const char* usage) -> std::string {
        if (args < least) return std::string("missing argument: usage '") + usage + "'";
        if (args > most) return "unexpected " + Quote(t[most + 1].text) + ": usage '" + usage + "'";
        return {};
    };
    std::string e;
    if (word == "hold" || word == "wait") {
        const bool hold = word == "hold";
        if (!(e = arity(1, 1, hold ? "hold SECONDS" : "wait SECONDS")).empty()) return e;
        step.kind = hold ? Step::Kind::Hold : Step::Kind::Wait;
        return ReadSeconds(t[1].text, step.seconds);
    }
    if (word == "throw") {
        if (!(e = arity(1, 1, "throw FRACTION")).empty()) return e;
        step.kind = Step::Kind::Throw;
        double f = 0;
        if (!(e = ReadSeconds(t[1].text, f)).empty()) return "expected a bar fraction from 0 to 1, got " + Quote(t[1].text);
        if (f > 1.0) return "the bar fraction must be from 0 to 1, got " + Quote(t[1].text);
        step.fraction = static_cast<float>(f);
        return {};
    }
    if (word == "tap") {
        step.kind = Step::Kind::Tap;
        if (args == 0) return {};
        if (args != 2) return "expected 'tap' or 'tap X Y' (screen pixels), got " + std::to_string(args) + " argument" +
                              (args == 1 ? "" : "s");
        step.at = true;
        if (!(e = ReadPixels(t[1].text, step.x)).empty()) return e;
        return ReadPixels(t[2].text, step.y);
    }
    if (word == "click") {
        if (!(e = arity(1, t.size(), "click NAME")).empty()) return e;
        step.kind = Step::Kind::Click;
        for (std::size_t i = 1; i < t.size(); ++i) step.name += (i > 1 ? " " : "") + std::string(t[i].text);
        return {};
    }
    if (word == "frames") {
        if (!(e = arity(1, 1, "frames COUNT")).empty()) return e;
        step.kind = Step::Kind::Frames;
        const std::string_view s = t[1].text;
        int64_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        if (ec == std::errc::result_out_of_range)
            return "at most " + std::to_string(StepScript::kMaxFrames) + " frames (an hour at 60 a second), got " + Quote(s);
        if (ec != std::errc() || end != s.data() + s.size())
            return "expected a whole number of frames, got " + Quote(s);
        if (n < 0) return "frame count must not be negative, got " + Quote(s);
        if (n > StepScript::kMaxFrames)
            return "at most " + std::to_string(StepScript::kMaxFrames) + " frames (an hour at 60 a second), got " + Quote(s);
        step.frames = n;
        return {};
    }
    if (word == "until") {
        if (!(e = arity(1, 2, "until EVENT [SECONDS]")).empty()) return e;
        step.kind = Step::Kind::Until;
        if (!IsEventName(t[1].text)) return "expected an event name, got " + Quote(t[1].text);
        step.event = std::string(t[1].text);
        step.seconds = StepScript::kDefaultUntilSeconds;
        if (args == 2) {
            if (!(e = ReadSeconds(t[2].text, step.seconds)).empty()) return e;
            if (step.seconds <= 0.0) return "the time limit must be more than 0 seconds";
        }
        return {};
    }
    if (word == "press" || word == "release") {
        const bool press = word == "press";
        if (args != 1 && args != 3)
            return std::string("expected '") + (press ? "press" : "release") + " FRAME' or '" + (press ? "press" : "release") +
                   " FRAME X Y' (screen pixels), got " + std::to_string(args) + " argument" + (args == 1 ? "" : "s");
        step.kind = press ? Step::Kind::Press : Step::Kind::Release;
        if (!(e = ReadFrame(t[1].text, step.frames)).empty()) return e;
        if (args == 1) return {};
        step.at = true;
        if (!(e = ReadPixels(t[2].text, step.x, true)).empty()) return e;
        return ReadPixels(t[3].text, step.y, true);
    }
    if (word == "screen") {
        if (!(e = arity(3, 3, "screen FRAME WIDTH HEIGHT")).empty()) return e;
        step.kind = Step::Kind::Screen;
        if (!(e = ReadFrame(t[1].text, step.frames)).empty()) return e;
        int64_t w = 0, h = 0;
        if (!(e = ReadWhole(t[2].text, w, 1, int64_t(StepScript::kMaxPixels), "a screen width in pixels")).empty()) return e;
        if (!(e = ReadWhole(t[3].text, h, 1, int64_t(StepScript::kMaxPixels), "a screen height in pixels")).empty()) return e;
        step.x = float(w);
        step.y = float(h);
        return {};
    }
    if (word == "run-to") {
        if (!(e = arity(1, 1, "run-to FRAME")).empty()) return e;
        step.kind = Step::Kind::RunTo;
        return ReadFrame(t[1].text, step.frames);
    }
    if (word == "seed") {
        if (!(e = arity(1, 1, "seed N")).empty()) return e;
        step.kind = Step::Kind::Seed;
        const std::string_view v = t[1].text;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), step.seed);
        if (v.empty() || v[0] == '-' || ec != std::errc() || end != v.data() + v.size())
            return "expected a whole number from 0 to 18446744073709551615, got " + Quote(v);
        return {};
    }
    if (word == "dt") {
        if (!(e = arity(1, 1, "dt SECONDS")).empty()) return e;
        step.kind = Step::Kind::Dt;
        if (!(e = ReadSeconds(t[1].text, step.seconds)).empty()) return e;
        if (step.seconds < StepScript::kMinDt || step.seconds > StepScript::kMaxDt)
            return "seconds per frame must be from " + Describe(StepScript::kMinDt) + " to " + Describe(StepScript::kMaxDt) +
                   ", got " + Quote(t[1].text);
        return {};
    }
    if (word == "saved-level") {
        if (!(e = arity(1, 1, "saved-level N")).empty()) return e;
        step.kind = Step::Kind::SavedLevel;
        return ReadWhole(t[1].text, step.frames, 0, StepScript::kMaxSavedLevel, "a level number");
    }
    if (word == "content") {
        if (!(e = arity(1, 1, "content CHECKSUM")).empty()) return e;
        step.kind = Step::Kind::Content;
        const std::string_view v = t[1].text;
        bool hex = v.size() == 16;
        for (char c : v) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (!hex) return "expected a content checksum of 16 lowercase hexadecimal digits, got " + Quote(v);
        step.name = std::string(v);
        return {};
    }
    return "unknown step " + Quote(word) +
           " (expected hold, throw, wait, tap, click, frames, until, press, release, screen, run-to, seed, dt, "
           "saved-level or content)";
}

// Why `step` cannot come where it stands, given the steps before it (`state`), or empty.
struct OrderState {
    bool ran = false;        // a step that runs frames came before
    int64_t lastFrame = 0;   // the FRAME of the last step at a frame
    bool seen[4] = {};       // header steps seen: seed, dt, saved-level, content
};
std::string CheckOrder(const Step& step, OrderState& state) {
    if (step.header()) {
        static constexpr const char* kWords[] = {"seed", "dt", "saved-level", "content"};
        const int index = int(step.kind) - int(Step::Kind::Seed);
        bool& seen = state.seen[index];
        const std::string word = kWords[index];
        if (seen) return "'" + word + "' is given twice";
        if (state.ran) return "'" + word + "' describes the run, so it must come before every step that runs frames";
        seen = true;
        return {};
    }
    state.ran = true;
    if (step.atFrame()) {
        if (step.frames < state.lastFrame)
            return "frame " + std::to_string(step.frames) + " comes after frame " + std::to_string(state.lastFrame) +
                   " of an earlier step";
        state.lastFrame = step.frames;
    }
    return {};
}

}  // namespace

bool StepScript::Parse(std::string_view text, std::vector<Step>& steps, std::string& error, std::string_view source) {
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
        std::size_t begin = std::string_view::npos, end = i;
        while (i < text.size() && text[i] != ';' && text[i] != '\n' && text[i] != '#') {
            if (IsSpace(text[i])) {
                ++i;
                ++column;
                continue;
            }
            std::size_t start = i;
            const int startColumn = column;
            while (i < text.size() && !IsSpace(text[i]) && text[i] != ';' && text[i] != '\n' && text[i] != '#') {
                ++i;
                ++column;
            }
            tokens.push_back({text.substr(start, i - start), startColumn});
            if (begin == std::string_view::npos) begin = start;
            end = i;
        }
        if (i < text.size() && text[i] == '#')
            while (i < text.size() && text[i] != '\n') ++i;
        if (!tokens.empty()) {
            Step step;
            step.line = stepLine;
            step.column = tokens[0].column;
            step.text = EchoText(text.substr(begin, end - begin));
            ++number;
            std::string why = ParseStep(tokens, step);
            if (why.empty()) why = CheckOrder(step, order);
            if (!why.empty()) {
                error = EchoText(source) + ":" + std::to_string(step.line) + ":" + std::to_string(step.column) +
                        ": step " + std::to_string(number) + " '" + step.text + "': " + why;
                return false;
            }
            steps.push_back(std::move(step));
        }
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
    switch (step.kind) {
        case Step::Kind::Hold: return "hold " + engine::Describe(step.seconds);
        case Step::Kind::Throw: return "throw " + engine::Describe(step.fraction);
        case Step::Kind::Wait: return "wait " + engine::Describe(step.seconds);
        case Step::Kind::Tap:
            return step.at ? "tap " + engine::Describe(step.x) + " " + engine::Describe(step.y) : "tap";
        case Step::Kind::Click: return "click " + step.name;
        case Step::Kind::Frames: return "frames " + std::to_string(step.frames);
        case Step::Kind::Until: return "until " + step.event + " " + engine::Describe(step.seconds);
        case Step::Kind::Press:
        case Step::Kind::Release: {
            std::string s = (step.kind == Step::Kind::Press ? "press " : "release ") + std::to_string(step.frames);
            if (step.at) s += " " + engine::Describe(step.x) + " " + engine::Describe(step.y);
            return s;
        }
        case Step::Kind::Screen:
            return "screen " + std::to_string(step.frames) + " " + std::to_string(int64_t(step.x)) + " " +
                   std::to_string(int64_t(step.y));
        case Step::Kind::RunTo: return "run-to " + std::to_string(step.frames);
        case Step::Kind::Seed: return "seed " + std::to_string(step.seed);
        case Step::Kind::Dt: return "dt " + engine::Describe(step.seconds);
        case Step::Kind::SavedLevel: return "saved-level " + std::to_string(step.frames);
        case Step::Kind::Content: return "content " + step.name;
    }
    return "?";
}

ScriptHeader StepScript::HeaderOf(const std::vector<Step>& steps) {
    ScriptHeader h;
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Kind::Seed: h.seed = s.seed; break;
            case Step::Kind::Dt: h.dt = s.seconds; break;
            case Step::Kind::SavedLevel: h.savedLevel = s.frames; break;
            case Step::Kind::Content: h.content = s.name; break;
            default: break;
        }
    }
    return h;
}

}  // namespace engine
