// Rich-text markup for labels: runs of text with their own size and colour.
//
// Model: a label's text may carry tags that change the size or colour of what follows until
// the matching closing tag:
//   <size=N>    absolute size N (the label's own size unit)
//   <size=N%>   N percent of the size in force
//   <size=+N> <size=-N>   the size in force plus or minus N
//   </size>     back to the size before the last <size>
//   <color=#rrggbb> <color=#rrggbbaa> <color=name> (white, black, red, green, blue, yellow,
//               orange, grey)   and   </color>
//   <br>        a line break (as is a '\n' in the text)
// Anything else in angle brackets, an unclosed '<' or a tag with a bad value stays in the
// text as written, so a stray "<" never eats what follows. A closing tag with nothing open
// is dropped. Sizes never go below zero. Adjacent text with equal size and colour forms one
// run; line breaks stay inside runs as '\n'.
//
// Not here: bold, italics, links, sprites, layout (TextLayout).
#pragma once

#include "engine/math/Math.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextRun {
    std::string text;
    float size = 1.0f;
    Color color;
    bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseRichText(std::string_view text, float baseSize, const Color& baseColor);

}  // namespace engine
