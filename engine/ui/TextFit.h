// Fits overlay text into its rectangle: shrink to fit, then clip with an ellipsis.
//
// Model: the runs are laid out at their own size; if the block is wider or taller than the
// box, the whole block is scaled down uniformly (every run alike) until it fits, but never
// below `minScale` of its size. Lines still wider than the box at that size are cut at the
// last character that leaves room for an ellipsis ("…" in the colour and size of the last
// character kept). Lines break only at '\n' unless `wrap` is set; wrapped text shrinks until
// its lines fit the box's height and is never cut. The block's width is the box's, so
// alignment is within the box; its height is what the lines need (callers place it
// vertically). A box of zero width or height fits anything (nothing shrinks).
//
// Not here: growing text to fill a box, hyphenation, per-line shrinking, vertical clipping of
// wrapped text that still does not fit at the smallest size.
#pragma once

#include "engine/render/RichText.h"
#include "engine/render/TextLayout.h"

#include <vector>

namespace engine {

class Font;

struct FittedText {
    TextBlock block;
    float scale = 1.0f;    // the size used, as a fraction of the authored one (minScale..1)
    bool clipped = false;  // some line was cut and ends in an ellipsis
};

FittedText FitText(const std::vector<TextRun>& runs, Font& font, float unitsPerSize, TextAlign align, Vec2 box,
                   float minScale, bool wrap);

}  // namespace engine
