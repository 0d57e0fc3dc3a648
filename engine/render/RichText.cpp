/*
 * Splits text with size, color and br tags into runs of one size and colour each. ParseRichText
 * scans from one '<' to the next and keeps a stack of sizes and a stack of colours, whose tops
 * style the text being appended. The stacks are independent, so size and color tags may overlap
 * without nesting. A tag that is unknown or has an unreadable value stays in the text as written.
 */
#include "engine/render/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

bool ParseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    std::string tmp(s);  // from_chars for float is not everywhere yet; strtof on a copy
    char* end = nullptr;
    out = std::strtof(tmp.c_str(), &end);
    // The whole string must be consumed, so "12px" fails; strtof also accepts "inf" and "nan",
    // which are refused here.
    return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        // The even length is what makes v[i + 1] valid below. Six digits leave alpha at 1:
        // "#FF8000" gives 1, 128 / 255 and 0.
        if (v.size() != 6 && v.size() != 8) return false;
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); i += 2) {
            int hi = HexDigit(v[i]), lo = HexDigit(v[i + 1]);
            if (hi < 0 || lo < 0) return false;
            ch[i / 2] = float(hi * 16 + lo) / 255.0f;
        }
        out = Color(ch[0], ch[1], ch[2], ch[3]);
        return true;
    }
    struct Named { std::string_view name; Color c; };
    static const Named kNames[] = {
        {"white", Color(1, 1, 1)},      {"black", Color(0, 0, 0)},     {"red", Color(1, 0, 0)},
        {"green", Color(0, 1, 0)},      {"blue", Color(0, 0, 1)},      {"yellow", Color(1, 0.92f, 0.016f)},
        {"orange", Color(1, 0.5f, 0)},  {"grey", Color(0.5f, 0.5f, 0.5f)}};
    for (const Named& n : kNames)
        if (n.name == v) { out = n.c; return true; }
    return false;
}

// `current` is the innermost open size: at 20, "50%" gives 10, "+4" gives 24 and "30" gives 30.
bool ParseSize(std::string_view v, float current, float& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.empty()) return false;
    float n;
    if (v.back() == '%') {
        if (!ParseFloat(v.substr(0, v.size() - 1), n)) return false;
        out = current * n / 100.0f;
    } else if (v.front() == '+' || v.front() == '-') {
        if (!ParseFloat(v.substr(1), n)) return false;
        out = v.front() == '+' ? current + n : current - n;
    } else {
        if (!ParseFloat(v, n)) return false;
        out = n;
    }
    // A reduction larger than the current size, such as "-50" at 20, ends at 0.
    out = std::max(out, 0.0f);
    return true;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, float baseSize, const Color& baseColor) {
    std::vector<TextRun> runs;
    // The base entries are never popped, so back() is valid throughout and a surplus closing tag
    // has no effect.
    std::vector<float> sizes{baseSize};
    std::vector<Color> colors{baseColor};
    auto append = [&](std::string_view s) {
        if (s.empty()) return;
        // Joins neighbouring pieces of the same style, so a stray '<' that is appended on its own
        // does not split a run.
        if (!runs.empty() && runs.back().size == sizes.back() && runs.back().color == colors.back()) {
            runs.back().text += s;
        } else {
            runs.push_back(TextRun{std::string(s), sizes.back(), colors.back()});
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) { append(text.substr(i)); break; }
        append(text.substr(i, lt - i));
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        // A second '<' before the '>' means the first opened no tag. Resuming right after the
        // first lets the second be read as a tag.
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
            // Not a tag: keep the '<' and go on after it.
            append(text.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        std::string_view name = tag, value;
        if (std::size_t eq = tag.find('='); eq != std::string_view::npos) {
            name = tag.substr(0, eq);
            value = tag.substr(eq + 1);
        }
        bool handled = true;
        // Names are compared exactly, with no trimming or case folding, so a space before the '='
        // leaves the tag as text.
        if (name == "size" && !value.empty()) {
            float s;
            if (ParseSize(value, sizes.back(), s)) sizes.push_back(s);
            else handled = false;
        } else if (name == "/size" && value.empty()) {
            if (sizes.size() > 1) sizes.pop_back();
        } else if (name == "color" && !value.empty()) {
            Color c;
            if (ParseColor(value, c)) colors.push_back(c);
            else handled = false;
        } else if (name == "/color" && value.empty()) {
            if (colors.size() > 1) colors.pop_back();
        } else if (name == "br" && value.empty()) {
            append("\n");
        } else {
            handled = false;
        }
        if (!handled) append(text.substr(lt, gt - lt + 1));
        i = gt + 1;
    }
    return runs;
}

}  // namespace engine
