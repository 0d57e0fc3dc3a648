#include "engine/headless/StepScript.h"

#include "engine/platform/EchoText.h"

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
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size())
        return "expected a number of seconds, got " + Quote(token);
    if (!std::isfinite(v)) return "expected a finite number, got " + Quote(token);
    if (v > StepScript::kMaxSeconds)
        return "at most " + Describe(StepScript::kMaxSeconds) + " seconds (an hour of game time), got " + Quote(token);
    out = v;
    return {};
}

// Why `token` is not a non-negative screen coordinate in pixels, or empty.
std::string ReadPixels(std::string_view token, float& out) {
    double v = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(v))
        return "expected a screen coordinate in pixels, got " + Quote(token);
    if (v < 0.0) return "screen coordinates must not be negative, got " + Quote(token);
    if (v > StepScript::kMaxPixels)
        return "screen coordinates are at most " + std::to_string(int(StepScript::kMaxPixels)) + " pixels, got " + Quote(token);
    out = static_cast<float>(v);
    return {};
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
    return "unknown step " + Quote(word) + " (expected hold, throw, wait, tap, click, frames or until)";
}

}  // namespace

bool StepScript::Parse(std::string_view text, std::vector<Step>& steps, std::string& error, std::string_view source) {
    steps.clear();
    error.clear();
    int line = 1, column = 1;
    std::size_t i = 0;
    int number = 0;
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
    }
    return "?";
}

}  // namespace engine
