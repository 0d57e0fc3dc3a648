// The overlay service: lays out canvases and turns pointer releases into button clicks.
//
// Model: one per world, created by the first canvas or element. At the start of every frame
// (the Input phase) and again before the overlays are drawn it lays out every canvas for the
// current Screen size (see Canvas and UiRect), but only when something placement depends on
// changed since the last layout: the screen size, or a canvas or element coming or going
// (created, activated, deactivated, enabled, disabled, destroyed). Elements are placed once
// when created, and the transform is the truth afterwards, so a frame in which nothing of the
// kind happened lays out nothing. Code that edits a rectangle's or a canvas's fields at run
// time, or moves an element under another parent, calls Invalidate(). After the first-frame hooks (the Physics phase, when the pointer's
// state for the frame is known) a release of the primary pointer clicks the topmost button
// under it, if any, and a press that begins on a button is claimed for the overlays
// (Input::ClaimPress), so the game never reads a tap meant for a button.
//
// Not here: drawing (OverlayBuilder), input polling (Input).
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/World.h"

#include <vector>

namespace engine {

class Canvas;
class UiButton;
class UiRect;

class UiSystem : public WorldService {
public:
    explicit UiSystem(World& world) : world_(world) {}
    void OnPhase(FramePhase phase) override;

    // Lays out every canvas for the current screen size, if anything changed (see above).
    void Layout();
    // The next Layout() lays everything out again.
    void Invalidate() { dirty_ = true; }
    // Lays out one new canvas's tree (nothing for a nested one, which its parent's tree
    // covers) and leaves the whole layout to the next Layout(): a scene of many canvases
    // lays each out once as it is created, not all of them again at every one.
    void LayoutCanvas(Canvas& canvas);
    // Places one element from its parent's rectangle (on creation, or when the screen changed).
    void LayoutElement(UiRect& rect);
    // The topmost clickable button at a screen point, or null.
    UiButton* ButtonAt(Vec2 screenPoint);
    // Canvases in drawing order (sort order, then creation order), shown or not. The list
    // belongs to the system and holds until the next call.
    const std::vector<Canvas*>& CanvasesInOrder();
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
    // The first live component of `o` that is a T (as Object::GetComponent, through the
    // world's per-type table): the layout asks this of every overlay object.
    template <class T> static T* FirstOf(const Object& o) {
        for (const auto& c : o.components())
            if (!c->destroyed() && IsA<T>(*c)) return static_cast<T*>(c.get());
        return nullptr;
    }

    struct ParentRect {
        Vec2 size{0.0f};
        Vec2 pivot{0.5f};
        float scale = 1.0f;
    };
    ParentRect RectOf(Object& o);
    void PlaceCanvas(Canvas& canvas);
    void LayoutTree(Object& o, const ParentRect& parent);
    void Place(UiRect& r, const ParentRect& parent);

    World& world_;
    std::vector<Canvas*> ordered_;
    bool dirty_ = true;
    Vec2 laidOutFor_{0.0f};  // the screen size of the last layout
};

}  // namespace engine
