// A text label in the scene: a line or a few lines of text drawn in the world.
//
// Model: the text lies in its object's local x-y plane, centred on the object's position,
// reading along +x with +y up, and is seen from the side its forward axis points away from
// (a camera looking along the label's forward reads it the right way round; from behind it
// shows mirrored). One em is fontSize / 10 world units before the object's scale, so a label
// of size 10 is about one unit tall per line. With `richText` the text's <size=…> and
// <color=…> tags apply (see RichText.h); sizes in tags are in the same unit as fontSize.
// Labels are drawn with the world, under every overlay, with a dark outline, depth-tested
// against what is nearer. Labels of layer 0 or below are also covered by nearer translucent
// surfaces (they are drawn before them and hide what is behind them); the labels drawn over
// others (a higher layer, or one fading under such a label) come after the translucent
// surfaces and particles.
// `layer` orders labels among themselves: a label of a higher layer is drawn over those of
// lower layers wherever they overlap on screen, and a lower one fades toward `fadeUnder` of
// its opacity as more of it lies under a higher one (a quarter of its area under it fades it
// fully), so the label that matters stays legible.
// `screenHeight` above 0 sizes the label by the screen instead of the world: its em is that
// fraction of the screen's height, but never less than `minScreenScale` nor more than
// `maxScreenScale` times its world size, so a far label stays readable and a near one does
// not swell. This is drawing only: the object's transform is not changed.
// Authored fields: text, color, fontSize, alignment (left, center, right), richText, layer,
// fadeUnder (0..1), screenHeight (0..0.5), minScreenScale, maxScreenScale (0 < min ≤ max).
// Layout() keeps the last layout and lays the text out again only when its text, colour, size,
// alignment, markup flag or the font changed, so a frame costs a label one comparison of its text; Quads() keeps the
// glyph quads placed in the world while the layout and the object's world pose stay the same.
//
// Not here: auto-sizing to a box, always-on-top labels (a higher layer is still hidden by
// nearer geometry), shadows.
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
    int layer = 0;
    float fadeUnder = 0.25f;
    float screenHeight = 0.0f;  // fraction of the screen's height per em; 0: world size
    float minScreenScale = 0.5f, maxScreenScale = 3.0f;

    static constexpr float kUnitsPerSize = 0.1f;  // world units per em per size unit

    static void Describe(TypeBuilder<TextLabel>& t) {
        t.Field("text", &TextLabel::text)
            .Field("color", &TextLabel::color)
            .Field("fontSize", &TextLabel::fontSize)
            .Field("alignment", &TextLabel::alignment)
            .Field("richText", &TextLabel::richText)
            .Field("layer", &TextLabel::layer)
            .Field("fadeUnder", &TextLabel::fadeUnder)
            .Field("screenHeight", &TextLabel::screenHeight)
            .Field("minScreenScale", &TextLabel::minScreenScale)
            .Field("maxScreenScale", &TextLabel::maxScreenScale);
    }
    bool CheckFields(LoadContext& ctx) {
        bool ok = CheckField(ctx, fadeUnder >= 0.0f && fadeUnder <= 1.0f, "fadeUnder", "must be in 0..1");
        ok = CheckField(ctx, screenHeight >= 0.0f && screenHeight <= 0.5f, "screenHeight", "must be in 0..0.5") && ok;
        ok = CheckField(ctx, minScreenScale > 0.0f && minScreenScale <= maxScreenScale, "minScreenScale",
                        "must be above 0 and at most maxScreenScale") && ok;
        return ok;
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
