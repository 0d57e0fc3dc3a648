// A text label in the scene: a line or a few lines of text drawn in the world.
//
// Model: the text lies in its object's local x-y plane, centred on the object's position,
// reading along +x with +y up, and is seen from the side its forward axis points away from
// (a camera looking along the label's forward reads it the right way round; from behind it
// shows mirrored). One em is fontSize / 10 world units before the object's scale, so a label
// of size 10 is about one unit tall per line. With `richText` the text's <size=…> and
// <color=…> tags apply (see RichText.h); sizes in tags are in the same unit as fontSize.
// Authored fields: text, color, fontSize, alignment (left, center, right), richText.
// Layout() keeps the last layout and lays the text out again only when one of those fields or
// the font changed, so a frame costs a label one comparison of its text; Quads() keeps the
// glyph quads placed in the world while the layout and the object's world pose stay the same.
//
// Not here: outlines, auto-sizing, depth-independent (always on top) labels.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/DrawList.h"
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
    // The runs laid out in `font` at kUnitsPerSize (see above).
    const TextBlock& Layout(Font& font) const {
        LaidOut& c = laidOut_;
        if (c.font != &font || c.text != text || !(c.color == color) || c.fontSize != fontSize ||
            c.alignment != alignment || c.richText != richText) {
            c.block = LayoutText(Runs(), font, kUnitsPerSize, alignment);
            c = {text, color, fontSize, alignment, richText, &font, std::move(c.block)};
            ++layouts_;
        }
        return c.block;
    }
    // The layout's glyphs as world-space quads centred on the object (four vertices each:
    // bottom-left, bottom-right, top-right, top-left).
    const std::vector<TextVertex>& Quads(Font& font) const {
        const TextBlock& block = Layout(font);
        const uint64_t pose = transform().worldVersion();
        if (quadsLayout_ == layouts_ && quadsPose_ == pose && quadsValid_) return quads_;
        quads_.clear();
        const Mat4 model = transform().localToWorld();
        const Vec2 origin(-block.size.x * 0.5f, block.size.y * 0.5f);
        for (const PlacedGlyph& g : block.glyphs) {
            const Vec2 lo = g.min + origin, hi = g.max + origin;
            const Vec4 c = g.color.ToVec4();
            quads_.push_back({Vec3(model * Vec4(lo.x, lo.y, 0, 1)), Vec2(g.uvMin.x, g.uvMax.y), c});
            quads_.push_back({Vec3(model * Vec4(hi.x, lo.y, 0, 1)), Vec2(g.uvMax.x, g.uvMax.y), c});
            quads_.push_back({Vec3(model * Vec4(hi.x, hi.y, 0, 1)), Vec2(g.uvMax.x, g.uvMin.y), c});
            quads_.push_back({Vec3(model * Vec4(lo.x, hi.y, 0, 1)), Vec2(g.uvMin.x, g.uvMin.y), c});
        }
        quadsLayout_ = layouts_;
        quadsPose_ = pose;
        quadsValid_ = true;
        return quads_;
    }

private:
    struct LaidOut {
        std::string text;
        Color color;
        float fontSize = 0.0f;
        TextAlign alignment = TextAlign::center;
        bool richText = false;
        const Font* font = nullptr;
        TextBlock block;
    };
    mutable LaidOut laidOut_;
    mutable uint64_t layouts_ = 0;  // layouts made so far
    mutable std::vector<TextVertex> quads_;
    mutable uint64_t quadsLayout_ = 0, quadsPose_ = 0;
    mutable bool quadsValid_ = false;
};

}  // namespace engine
