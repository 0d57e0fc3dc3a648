// Screen overlays: canvases and the layout of what is drawn on them.
//
// Model: a Canvas turns its object into a screen-space surface drawn over the world. Its
// object sits at the screen's bottom-left corner with no rotation or scale, so the world
// position of anything below it is a screen position in pixels (origin bottom-left, y up,
// as the pointer and Camera::WorldToScreenPoint use). The canvas is shown while the
// component is enabled: hiding an overlay means disabling its canvas, not its object, so
// the overlay's components keep running. Canvases are drawn in increasing `sortOrder`, ties
// in creation order; what is on a canvas is drawn in hierarchy order (parents before
// children, siblings in order), so later things cover earlier ones. A canvas below another
// canvas is drawn on its own, and only while every canvas above it is shown.
// Layout is authored in reference pixels (`referenceSize`, portrait 540 x 960 by default)
// and scaled to the real screen by one factor: the width ratio, the height ratio, or a
// blend of the two in log space set by `matchHeight` (0 = follow the width, 1 = the height),
// so a portrait layout keeps its proportions on phones of any aspect. See UiRect for the
// placement of elements.
// Authored fields: sortOrder, referenceSize, matchHeight.
//
// Not here: world-space canvases, masks, nested layout groups.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class Canvas : public Component {
public:
    int sortOrder = 0;
    Vec2 referenceSize{540.0f, 960.0f};
    float matchHeight = 0.0f;

    static void Describe(TypeBuilder<Canvas>& t) {
        t.Field("sortOrder", &Canvas::sortOrder)
            .Field("referenceSize", &Canvas::referenceSize)
            .Field("matchHeight", &Canvas::matchHeight);
    }

    void Show() { SetEnabled(true); }
    void Hide() { SetEnabled(false); }
    // Shown and on an active object, and every canvas above it shown too.
    bool visible() const;
    // Pixels per reference pixel for a screen of that size.
    float ScaleFor(Vec2 screenSize) const;

    void OnCreate() override;
    // Coming and going change what is laid out (UiSystem).
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace engine
