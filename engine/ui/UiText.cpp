/*
 * Splits a label's text into runs and fits them to the box, reusing the last result while a key of
 * inputs compares equal.
 */
#include "engine/ui/UiText.h"

namespace engine {

const FittedText& UiText::Fitted(Font& font, Vec2 box, float scale) {
    FitKey key{text, color, fontSize, minFontScale, scale, box, alignment, richText, wrap};
    // Without fitValid_, a first call could match the default key and return an empty layout.
    if (fitValid_ && key == fitKey_) return fitted_;
    std::vector<TextRun> runs = richText ? ParseRichText(text, fontSize, color)
                                         : std::vector<TextRun>{TextRun{text, fontSize, color}};
    fitted_ = FitText(runs, font, scale, alignment, box, minFontScale, wrap);
    fitKey_ = std::move(key);
    fitValid_ = true;
    return fitted_;
}

}  // namespace engine
