// Lays out rich-text runs as glyph quads.
//
// Model: the block's top-left corner is the origin, x right, y up (so lines go toward
// negative y). Each run's size times `unitsPerSize` is its em in layout units (world units
// for labels in the scene, pixels for overlays). Lines break at '\n'; with a positive
// `boxWidth` and `wrap`, also before a word that would cross that width (a word wider than
// the box is split). Each line is aligned within `boxWidth` if positive, else within the
// widest line; trailing spaces do not count. A line is as tall as its largest run needs
// (the font's ascent, descent and line gap at that size).
//
// Not here: vertical alignment (callers place the block), right-to-left scripts, justification.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/RichText.h"

#include <cstdint>
#include <string_view>

#include <vector>

namespace engine {

class Font;

enum class TextAlign { left, center, right };

struct PlacedGlyph {
    Vec2 min{0.0f};    // bottom-left corner, layout units
    Vec2 max{0.0f};    // top-right corner
    Vec2 uvMin{0.0f};  // atlas coordinates of the top-left corner
    Vec2 uvMax{0.0f};  // atlas coordinates of the bottom-right corner
    Color color;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    Vec2 size{0.0f};  // width of the widest line (or boxWidth), total height
    int lineCount = 0;
};

TextBlock LayoutText(const std::vector<TextRun>& runs, Font& font, float unitsPerSize, TextAlign align,
                     float boxWidth = 0.0f, bool wrap = false);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);

}  // namespace engine

FF_ENUM_NAMES(engine::TextAlign, {engine::TextAlign::left, "left"}, {engine::TextAlign::center, "center"},
              {engine::TextAlign::right, "right"});
