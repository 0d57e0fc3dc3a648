// A text label in the scene: a line or a few lines of text drawn in the world.
//
// Model: the text lies in its object's local x-y plane, centred on the object's position,
// reading along +x with +y up, and is seen from the side its forward axis points away from
// (a camera looking along the label's forward reads it the right way round; from behind it
// shows mirrored). One em is fontSize / 10 world units before the object's scale, so a label
// of size 10 is about one unit tall per line. With `richText` the text's <size=…> and
// <color=…> tags apply (see RichText.h); sizes in tags are in the same unit as fontSize.
// Authored fields: text, color, fontSize, alignment (left, center, right), richText.
//
// Not here: outlines, auto-sizing, depth-independent (always on top) labels.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/RichText.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Component.h"

#include <string>

namespace engine {

class TextLabel : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 10.0f;
    TextAlign alignment = TextAlign::center;
    bool richText = true;

    static constexpr float kUnitsPerSize = 0.1f;  // world units per em per size unit

    static void Describe(TypeBuilder<TextLabel>& t) {
        t.Field("text", &TextLabel::text)
            .Field("color", &TextLabel::color)
            .Field("fontSize", &TextLabel::fontSize)
            .Field("alignment", &TextLabel::alignment)
            .Field("richText", &TextLabel::richText);
    }

    void SetText(std::string t) { text = std::move(t); }
    void SetColor(const Color& c) { color = c; }
    // The runs to draw: the parsed markup, or the whole text as one run.
    std::vector<TextRun> Runs() const {
        if (richText) return ParseRichText(text, fontSize, color);
        return {TextRun{text, fontSize, color}};
    }
};

}  // namespace engine
