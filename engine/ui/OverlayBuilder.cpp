/*
 * Turns each shown canvas into overlay quads for one frame. The screen size is set and the layout
 * run first, because the matrices and rectangles read afterwards come from that layout. Canvases
 * are then walked in order, and each object's local rectangle and world matrix are handed to its
 * enabled images and texts. Both kinds end in the same quad helper, so the order of calls is the
 * order of drawing.
 */
#include "engine/ui/OverlayBuilder.h"

#include "engine/render/DrawList.h"
#include "engine/render/Font.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/Screen.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace engine {
namespace {

struct Rect {
    Vec2 lo{0.0f}, hi{0.0f};
};

// The rectangle is measured from the pivot, which is the local origin: size 200 x 100 with pivot
// (0.5, 0.5) gives (-100, -50) to (100, 50). Without a UiRect it is empty, so images are skipped
// while text is still drawn around the origin.
Rect LocalRect(const Object& o) {
    const UiRect* r = o.GetComponent<UiRect>();
    if (!r) return {};
    Vec2 size = r->pixelSize();
    return {-r->pivot * size, (Vec2(1.0f) - r->pivot) * size};
}

// Corners run bottom-left, bottom-right, top-right, top-left, while the texture coordinates name
// the top-left and bottom-right.
void AddQuad(DrawList& out, const Mat4& m, Rect local, int image, Vec2 uvTL, Vec2 uvBR, const Color& c) {
    Vec2 corners[4] = {Vec2(m * Vec4(local.lo.x, local.lo.y, 0, 1)), Vec2(m * Vec4(local.hi.x, local.lo.y, 0, 1)),
                       Vec2(m * Vec4(local.hi.x, local.hi.y, 0, 1)), Vec2(m * Vec4(local.lo.x, local.hi.y, 0, 1))};
    out.AddOverlayQuad(image, corners, uvTL, uvBR, c);
}

void DrawImage(DrawList& out, UiImage& img, const Mat4& m, Rect r) {
    if (img.color.a <= 0.0f || r.hi.x <= r.lo.x || r.hi.y <= r.lo.y) return;
    const Picture& pic = PictureLibrary::Shared().Find(img.picture);
    Vec2 uvTL = pic.uvMin, uvBR = pic.uvMax;
    float f = img.fillAmount();
    if (img.fillMode != FillMode::none) {
        if (f <= 0.0f) return;
        bool start = img.fillOrigin == FillOrigin::start;
        // Rectangle and texture range shrink by the same fraction, so the picture is cropped, not
        // squashed. At fill 0.25 from the far end, x from -100 to 100 becomes 50 to 100, showing
        // the last quarter of the picture.
        if (img.fillMode == FillMode::horizontal) {
            float w = (r.hi.x - r.lo.x) * f, du = (uvBR.x - uvTL.x) * f;
            if (start) { r.hi.x = r.lo.x + w; uvBR.x = uvTL.x + du; }
            else { r.lo.x = r.hi.x - w; uvTL.x = uvBR.x - du; }
        } else {
            // v grows downward: the bottom of the picture is uvBR.y.
            float h = (r.hi.y - r.lo.y) * f, dv = (uvBR.y - uvTL.y) * f;
            if (start) { r.hi.y = r.lo.y + h; uvTL.y = uvBR.y - dv; }
            else { r.lo.y = r.hi.y - h; uvBR.y = uvTL.y + dv; }
        }
    }
    AddQuad(out, m, r, pic.image, uvTL, uvBR, img.color);
}

void DrawText(DrawList& out, UiText& t, const Mat4& m, Rect r, float scale) {
    if (t.text.empty() || t.color.a <= 0.0f) return;
    float width = r.hi.x - r.lo.x;
    const TextBlock& block = t.Fitted(Font::Default(), r.hi - r.lo, scale).block;
    // The block's top-left corner within the rectangle.
    float left = width > 0.0f ? r.lo.x : -block.size.x * 0.5f;
    float top;
    switch (t.verticalAlignment) {
        case VerticalAlign::top: top = r.hi.y; break;
        case VerticalAlign::bottom: top = r.lo.y + block.size.y; break;
        default: top = (r.lo.y + r.hi.y) * 0.5f + block.size.y * 0.5f; break;
    }
    for (const PlacedGlyph& g : block.glyphs) {
        Rect q{g.min + Vec2(left, top), g.max + Vec2(left, top)};
        AddQuad(out, m, q, -1, g.uvMin, g.uvMax, g.color);
    }
}

}  // namespace

void OverlayBuilder::Build(World& world, int width, int height, DrawList& out) {
    UiSystem* ui = world.FindService<UiSystem>();
    if (!ui) return;
    Screen& s = world.Service<Screen>();
    s.SetSize(width, height);
    ui->Layout();
    Vec2 screen = s.size();
    for (Canvas* c : ui->CanvasesInOrder()) {
        if (!c->visible()) continue;
        float scale = c->ScaleFor(screen);
        UiSystem::ForEachOnCanvas(c->object(), [&](Object& o) {
            Mat4 m = o.transform().localToWorld();
            Rect r = LocalRect(o);
            // Components on one object share its rectangle and are drawn in component order, so a
            // later one covers an earlier one.
            for (auto& comp : o.components()) {
                if (comp->destroyed() || !comp->enabled()) continue;
                if (IsA<UiImage>(*comp)) DrawImage(out, static_cast<UiImage&>(*comp), m, r);
                else if (IsA<UiText>(*comp)) DrawText(out, static_cast<UiText&>(*comp), m, r, scale);
            }
        });
    }
}

}  // namespace engine
