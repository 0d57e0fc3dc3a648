// The overlay service: lays out canvases and turns pointer releases into button clicks.
//
// Model: one per world, created by the first canvas or element. At the start of every frame
// (the Input phase) it lays out every canvas for the current Screen size (see Canvas and
// UiRect); the overlay builder lays out again before drawing, so elements made during the
// frame are placed too. After the first-frame hooks (the Physics phase, when the pointer's
// state for the frame is known) a release of the primary pointer clicks the topmost button
// under it, if any, and a press that begins on a button is claimed for the overlays
// (Input::ClaimPress), so the game never reads a tap meant for a button.
//
// Not here: drawing (OverlayBuilder), input polling (Input).
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/World.h"

#include <typeinfo>
#include <vector>

namespace engine {

class Canvas;
class UiButton;
class UiRect;

class UiSystem : public WorldService {
public:
    explicit UiSystem(World& world) : world_(world) {}
    void OnPhase(FramePhase phase) override;

    // Lays out every canvas for the current screen size.
    void Layout();
    // Places one element from its parent's rectangle (on creation, or when the screen changed).
    void LayoutElement(UiRect& rect);
    // The topmost clickable button at a screen point, or null.
    UiButton* ButtonAt(Vec2 screenPoint);
    // Canvases in drawing order (sort order, then creation order), shown or not. The list
    // belongs to the system and holds until the next call.
    const std::vector<Canvas*>& CanvasesInOrder();
    // Canvas::OnCreate reports here: the world's set of canvases is looked up again.
    void CanvasCreated() { canvasesKnown_ = false; }
    // Visits the active objects drawn by `canvas` in hierarchy order: its own object and its
    // descendants, leaving out nested canvases and what is below them.
    template <class F> static void ForEachOnCanvas(Object& canvasObject, F&& f) {
        f(canvasObject);
        for (Object* child : canvasObject.children()) Walk(*child, f);
    }

private:
    template <class F> static void Walk(Object& o, F& f) {
        if (o.destroyed() || !o.activeSelf() || IsCanvas(o)) return;
        f(o);
        for (Object* child : o.children()) Walk(*child, f);
    }
    static bool IsCanvas(const Object& o);

    struct ParentRect {
        Vec2 size{0.0f};
        Vec2 pivot{0.5f};
        float scale = 1.0f;
    };
    ParentRect RectOf(Object& o);
    void PlaceCanvas(Canvas& canvas);
    void LayoutTree(Object& o, const ParentRect& parent);
    void Place(UiRect& r, const ParentRect& parent);
    // The first live Canvas and UiRect of an object, in one pass over its components. What a
    // component's dynamic type is (either, both or neither) is decided once per type and kept
    // in `kinds_`: the layout runs every frame over every overlay object.
    void LayoutParts(const Object& o, Canvas*& canvas, UiRect*& rect);

    // Every canvas of the world (created or not, as World::FindAll sees them) in creation
    // order, found by one walk over the world after a canvas was created; destroyed ones read
    // empty. A canvas that was never created is on an inactive object, so neither laid out
    // nor drawn, and it is created before it can be either.
    const std::vector<Handle<Canvas>>& AllCanvases();

    World& world_;
    std::vector<Handle<Canvas>> canvases_;
    std::vector<Canvas*> ordered_;
    bool canvasesKnown_ = false;
    struct TypeKind {
        const std::type_info* type;
        bool canvas, rect;
    };
    std::vector<TypeKind> kinds_;
};

}  // namespace engine
