// Shrinking: one measuring layout at the authored size gives the scale directly for text that
// does not wrap (width and height scale linearly); wrapped text re-breaks at each size, so its
// scale is found by bisection. Clipping: per line, the longest prefix that fits with the
// ellipsis, found by bisection on the number of characters kept.
#include "engine/ui/TextFit.h"

#include "engine/render/Font.h"

#include <algorithm>
#include <string>

namespace engine {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr float kSlack = 1e-3f;                      // layout units: rounding never counts as overflow

std::vector<TextRun> Scaled(std::vector<TextRun> runs, float s) {
    for (TextRun& r : runs) r.size *= s;
    return runs;
}

// One run list per line (split at '\n'); runs keep their size and colour.
std::vector<std::vector<TextRun>> SplitLines(const std::vector<TextRun>& runs) {
    std::vector<std::vector<TextRun>> lines(1);
    for (const TextRun& r : runs) {
        std::size_t at = 0;
        for (;;) {
            std::size_t nl = r.text.find('\n', at);
            std::string piece = r.text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
            if (!piece.empty()) lines.back().push_back({piece, r.size, r.color});
            if (nl == std::string::npos) break;
            lines.emplace_back();
            at = nl + 1;
        }
    }
    return lines;
}

// The first `keep` characters of a line.
std::vector<TextRun> Prefix(const std::vector<TextRun>& line, std::size_t keep) {
    std::vector<TextRun> out;
    for (const TextRun& r : line) {
        if (keep == 0) break;
        std::vector<uint32_t> cps = DecodeUtf8(r.text);
        std::size_t take = std::min(keep, cps.size());
        // Byte length of the first `take` code points: re-encode by walking the UTF-8 lead bytes.
        std::size_t bytes = 0, seen = 0;
        while (bytes < r.text.size() && seen < take) {
            ++bytes;
            while (bytes < r.text.size() && (static_cast<unsigned char>(r.text[bytes]) & 0xC0) == 0x80) ++bytes;
            ++seen;
        }
        out.push_back({r.text.substr(0, bytes), r.size, r.color});
        keep -= take;
    }
    while (!out.empty() && !out.back().text.empty() && out.back().text.back() == ' ') {
        out.back().text.pop_back();  // "LEVEL …", not "LEVEL  …"
        if (out.back().text.empty()) out.pop_back();
    }
    return out;
}

std::size_t CharCount(const std::vector<TextRun>& line) {
    std::size_t n = 0;
    for (const TextRun& r : line) n += DecodeUtf8(r.text).size();
    return n;
}

float Width(const std::vector<TextRun>& runs, Font& font, float unitsPerSize) {
    return LayoutText(runs, font, unitsPerSize, TextAlign::left).size.x;
}

// `line` cut so that it and an ellipsis fit `width`.
std::vector<TextRun> Clip(const std::vector<TextRun>& line, Font& font, float unitsPerSize, float width) {
    auto withEllipsis = [&](std::size_t keep) {
        std::vector<TextRun> cut = Prefix(line, keep);
        const TextRun& last = cut.empty() ? line.front() : cut.back();
        cut.push_back({kEllipsis, last.size, last.color});
        return cut;
    };
    std::size_t lo = 0, hi = CharCount(line);  // lo always fits (or is the least we can show)
    while (lo + 1 < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (Width(withEllipsis(mid), font, unitsPerSize) <= width + kSlack) lo = mid;
        else hi = mid;
    }
    return withEllipsis(lo);
}

}  // namespace

FittedText FitText(const std::vector<TextRun>& runs, Font& font, float unitsPerSize, TextAlign align, Vec2 box,
                   float minScale, bool wrap) {
    FittedText out;
    minScale = std::clamp(minScale, 0.01f, 1.0f);
    const bool bounded = box.x > 0.0f && box.y > 0.0f;
    if (!bounded) {
        out.block = LayoutText(runs, font, unitsPerSize, align, std::max(box.x, 0.0f), wrap && box.x > 0.0f);
        return out;
    }
    if (wrap) {
        auto height = [&](float s) { return LayoutText(Scaled(runs, s), font, unitsPerSize, align, box.x, true).size.y; };
        float s = 1.0f;
        if (height(1.0f) > box.y + kSlack) {
            float lo = minScale, hi = 1.0f;
            if (height(lo) <= box.y + kSlack) {
                for (int i = 0; i < 12; ++i) {
                    float mid = 0.5f * (lo + hi);
                    (height(mid) <= box.y + kSlack ? lo : hi) = mid;
                }
            }
            s = lo;
        }
        out.scale = s;
        out.block = LayoutText(Scaled(runs, s), font, unitsPerSize, align, box.x, true);
        return out;
    }
    const TextBlock natural = LayoutText(runs, font, unitsPerSize, TextAlign::left);
    float s = 1.0f;
    if (natural.size.x > box.x + kSlack) s = std::min(s, box.x / natural.size.x);
    if (natural.size.y > box.y + kSlack) s = std::min(s, box.y / natural.size.y);
    out.scale = std::max(s, minScale);
    std::vector<TextRun> fitted = Scaled(runs, out.scale);
    if (natural.size.x * out.scale > box.x + kSlack) {
        // Some line is too wide even at the smallest size: cut those lines.
        std::vector<TextRun> joined;
        bool first = true;
        for (std::vector<TextRun>& line : SplitLines(fitted)) {
            if (!first) joined.push_back({"\n", line.empty() ? fitted.front().size : line.front().size, fitted.front().color});
            first = false;
            if (!line.empty() && Width(line, font, unitsPerSize) > box.x + kSlack) {
                line = Clip(line, font, unitsPerSize, box.x);
                out.clipped = true;
            }
            for (TextRun& r : line) joined.push_back(std::move(r));
        }
        fitted = std::move(joined);
    }
    out.block = LayoutText(fitted, font, unitsPerSize, align, box.x, false);
    return out;
}

}  // namespace engine
