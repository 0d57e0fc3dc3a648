// An overlay text label.
//
// Model: the text is laid out inside its element's rectangle (UiRect; without one, around
// the object's position with no fitting), aligned horizontally by `alignment` and
// vertically by `verticalAlignment`. `fontSize` is the em in reference pixels, scaled with
// the canvas. Lines break at '\n' (authored multi-line text) and, only with `wrap`, at the
// rectangle's width. Text that does not fit its rectangle shrinks, all of it alike, down to
// `minFontScale` of its size; a line still too wide then is cut and ends in an ellipsis
// (TextFit.h), so text never spills out of its box. With `richText` the <size=…> and
// <color=…> tags apply (RichText.h).
// Authored fields: text, color, fontSize, alignment (left, center, right),
// verticalAlignment (top, middle, bottom), richText, wrap (default off), minFontScale
// (0.05..1, default 0.5).
// The fitted layout is kept with the label and made again only when what it depends on
// changes (the text, size, colour, flags or the rectangle's size on screen).
//
// Not here: growing to fill, outlines, shadows (content places a shadow text behind).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextFit.h"

#include <string>

namespace engine {

enum class VerticalAlign { top, middle, bottom };

class UiText : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 36.0f;
    TextAlign alignment = TextAlign::center;
    VerticalAlign verticalAlignment = VerticalAlign::middle;
    bool richText = true;
    bool wrap = false;
    float minFontScale = 0.5f;

    static void Describe(TypeBuilder<UiText>& t) {
        t.Field("text", &UiText::text)
            .Field("color", &UiText::color)
            .Field("fontSize", &UiText::fontSize)
            .Field("alignment", &UiText::alignment)
            .Field("verticalAlignment", &UiText::verticalAlignment)
            .Field("richText", &UiText::richText)
            .Field("wrap", &UiText::wrap)
            .Field("minFontScale", &UiText::minFontScale);
    }
    bool CheckFields(LoadContext& ctx) {
        return CheckField(ctx, minFontScale >= 0.05f && minFontScale <= 1.0f, "minFontScale", "must be in 0.05..1");
    }

    void SetText(std::string t) { text = std::move(t); }
    void SetColor(const Color& c) { color = c; }

    // The text fitted to a box of `box` pixels at `scale` pixels per reference pixel: the
    // kept layout when nothing it depends on changed, else a new one.
    const FittedText& Fitted(Font& font, Vec2 box, float scale);

private:
    struct FitKey {
        std::string text;
        Color color;
        float fontSize = 0, minFontScale = 0, scale = 0;
        Vec2 box{0.0f};
        TextAlign alignment = TextAlign::center;
        bool richText = false, wrap = false;
        bool operator==(const FitKey&) const = default;
    };
    FitKey fitKey_;
    FittedText fitted_;
    bool fitValid_ = false;
};

}  // namespace engine

FF_ENUM_NAMES(engine::VerticalAlign, {engine::VerticalAlign::top, "top"}, {engine::VerticalAlign::middle, "middle"},
              {engine::VerticalAlign::bottom, "bottom"});
