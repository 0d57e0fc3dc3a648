/*
 * Turns styled runs into positioned glyph quads in three passes over one flat character list. The
 * runs are first decoded into characters that carry their own em and colour, so later passes can
 * ignore run borders. The text is then cut into index ranges, one per line; the ranges are
 * measured to find the block's width, and last the glyphs are placed from the top line down. The
 * passes share one advance function, so breaking, measuring and placing agree on widths.
 */
#include "engine/render/TextLayout.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/Font.h"

namespace engine {

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t extra;
        uint32_t cp;
        if (c < 0x80) { out.push_back(c); ++i; continue; }
        // The lead byte tells how many bytes follow and holds the top bits: C3 A9 gives 3, then (3
        // << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1Fu; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0Fu; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07u; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the text fails here, before its missing bytes would be
        // read.
        bool ok = i + extra < s.size();
        for (std::size_t k = 1; ok && k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Only the lead byte is skipped, so a valid character right after a broken sequence is
        // still decoded.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

namespace {

struct Char {
    uint32_t cp;
    float em;  // layout units per em
    Color color;
};

struct Line {
    std::size_t begin, end;  // [begin, end) in chars
    float emForEmpty;        // em of a line with no characters
};

}  // namespace

TextBlock LayoutText(const std::vector<TextRun>& runs, Font& font, float unitsPerSize, TextAlign align,
                     float boxWidth, bool wrap) {
    std::vector<Char> chars;
    for (const TextRun& r : runs)
        for (uint32_t cp : DecodeUtf8(r.text)) chars.push_back({cp, r.size * unitsPerSize, r.color});
    float defaultEm = runs.empty() ? unitsPerSize : runs.front().size * unitsPerSize;

    // Kerning with the following character counts toward the left one and uses its em; there is
    // none before a line break or at the end of the text.
    auto advanceOf = [&](std::size_t i) {
        float a = font.GetGlyph(chars[i].cp).advance * chars[i].em;
        if (i + 1 < chars.size() && chars[i + 1].cp != '\n') a += font.Kerning(chars[i].cp, chars[i + 1].cp) * chars[i].em;
        return a;
    };

    // Break into lines.
    std::vector<Line> lines;
    std::size_t start = 0;
    float lastEm = defaultEm;
    bool wrapping = wrap && boxWidth > 0.0f;
    // Start may equal the size, so empty text still gives one line and a final '\n' is followed by
    // an empty one.
    while (start <= chars.size()) {
        float x = 0.0f;
        std::size_t i = start;
        std::size_t lastSpace = std::string::npos;
        std::size_t end = chars.size();
        std::size_t next = chars.size() + 1;
        for (; i < chars.size(); ++i) {
            // Remembers the em of the '\n', which gives the height of an empty line that it ends
            // or that follows it as the last.
            if (chars[i].cp == '\n') { end = i; next = i + 1; lastEm = chars[i].em; break; }
            float a = advanceOf(i);
            // Spaces may hang past the edge without causing a break, and the first character of a
            // line is accepted even if too wide, so each pass moves forward.
            if (wrapping && chars[i].cp != ' ' && x + a > boxWidth && i > start) {
                // The space at the break belongs to neither line: with advances of 1 and a box of
                // 4, "ab cd" overflows at 'd' and becomes "ab" and "cd".
                if (lastSpace != std::string::npos) { end = lastSpace; next = lastSpace + 1; }
                else { end = i; next = i; }
                break;
            }
            if (chars[i].cp == ' ') lastSpace = i;
            x += a;
        }
        lines.push_back({start, end, lastEm});
        if (next > chars.size()) break;
        start = next;
    }

    TextBlock block;
    block.lineCount = static_cast<int>(lines.size());
    std::vector<float> widths(lines.size(), 0.0f);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float x = 0.0f, w = 0.0f;
        for (std::size_t i = lines[l].begin; i < lines[l].end; ++i) {
            x += advanceOf(i);
            // The width stops at the last character that is not a space, so trailing spaces don't
            // shift centred or right-aligned lines.
            if (chars[i].cp != ' ') w = x;
        }
        widths[l] = w;
        block.size.x = std::max(block.size.x, w);
    }
    float alignWidth = boxWidth > 0.0f ? boxWidth : block.size.x;
    if (boxWidth > 0.0f) block.size.x = boxWidth;

    float y = 0.0f;  // top of the current line
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float maxEm = 0.0f;
        for (std::size_t i = lines[l].begin; i < lines[l].end; ++i) maxEm = std::max(maxEm, chars[i].em);
        if (maxEm == 0.0f) maxEm = lines[l].emForEmpty;
        float baseline = y - font.ascent() * maxEm;
        float x = align == TextAlign::left ? 0.0f
                  : align == TextAlign::center ? (alignWidth - widths[l]) * 0.5f
                                               : alignWidth - widths[l];
        for (std::size_t i = lines[l].begin; i < lines[l].end; ++i) {
            const Glyph& g = font.GetGlyph(chars[i].cp);
            if (g.visible) {
                PlacedGlyph p;
                // Glyph boxes are in em units relative to the pen on the baseline, so characters
                // of different sizes share one baseline.
                p.min = Vec2(x, baseline) + g.boxMin * chars[i].em;
                p.max = Vec2(x, baseline) + g.boxMax * chars[i].em;
                p.uvMin = g.uvMin;
                p.uvMax = g.uvMax;
                p.color = chars[i].color;
                block.glyphs.push_back(p);
            }
            x += advanceOf(i);
        }
        y -= font.lineHeight() * maxEm;
    }
    block.size.y = -y;
    return block;
}

}  // namespace engine
