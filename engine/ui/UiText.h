// An overlay text label.
//
// Model: the text is laid out inside its element's rectangle (UiRect; without one, around
// the object's position with no wrapping), aligned horizontally by `alignment` and
// vertically by `verticalAlignment`. `fontSize` is the em in reference pixels, scaled with
// the canvas. Lines break at '\n' and, with `wrap`, at the rectangle's width. With
// `richText` the <size=…> and <color=…> tags apply (RichText.h).
// Authored fields: text, color, fontSize, alignment (left, center, right),
// verticalAlignment (top, middle, bottom), richText, wrap.
//
// Not here: auto-sizing to fit, outlines, shadows.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Component.h"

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
    bool wrap = true;

    static void Describe(TypeBuilder<UiText>& t) {
        t.Field("text", &UiText::text)
            .Field("color", &UiText::color)
            .Field("fontSize", &UiText::fontSize)
            .Field("alignment", &UiText::alignment)
            .Field("verticalAlignment", &UiText::verticalAlignment)
            .Field("richText", &UiText::richText)
            .Field("wrap", &UiText::wrap);
    }

    void SetText(std::string t) { text = std::move(t); }
    void SetColor(const Color& c) { color = c; }
};

}  // namespace engine

FF_ENUM_NAMES(engine::VerticalAlign, {engine::VerticalAlign::top, "top"}, {engine::VerticalAlign::middle, "middle"},
              {engine::VerticalAlign::bottom, "bottom"});
