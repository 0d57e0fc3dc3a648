// Where an overlay element sits: a rectangle anchored to its parent's rectangle.
//
// Model: the parent's rectangle is the whole screen for an element directly on a canvas,
// else the parent element's rectangle (an object without a UiRect is a zero-size rectangle
// at its position). `anchor` picks a point of the parent's rectangle (0,0 its bottom-left,
// 1,1 its top-right, 0.5,0.5 its centre); `pivot` the point of this element's own
// rectangle (same convention) that is placed `offset` reference pixels from the anchor.
// `size` is in reference pixels; with `stretchWidth` / `stretchHeight` the element spans its
// parent's width / height plus `size` (usually 0 or a negative margin) and is centred on the
// parent horizontally / vertically before the offset.
// The placement is made once, when the element is created, and written into its transform's
// local position (pixels); from then on the transform is the truth: code may move or tween
// the element freely, and the layout only shifts and scales that position when the screen
// size (and so the anchor point or the scale) changes. Code that changes these fields at run
// time calls UiSystem::Invalidate() for them to take effect. An element copied from a template
// with Instantiate(template, parent) and then moved by code keeps where code put it.
// Authored fields: anchor, pivot, offset, size, stretchWidth, stretchHeight.
//
// Not here: automatic layout groups, content-size fitting, rotation around the pivot by
// the layout (rotate the transform instead).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"

namespace engine {

class UiRect : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offset{0.0f};
    Vec2 size{100.0f, 100.0f};
    bool stretchWidth = false;
    bool stretchHeight = false;

    static void Describe(TypeBuilder<UiRect>& t) {
        t.Field("anchor", &UiRect::anchor)
            .Field("pivot", &UiRect::pivot)
            .Field("offset", &UiRect::offset)
            .Field("size", &UiRect::size)
            .Field("stretchWidth", &UiRect::stretchWidth)
            .Field("stretchHeight", &UiRect::stretchHeight);
    }

    // Size in screen pixels as last laid out (before the transform's own scale).
    Vec2 pixelSize() const { return pixelSize_; }
    bool laidOut() const { return laidOut_; }

    void OnCreate() override;
    // Coming and going change what is laid out (UiSystem).
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    bool laidOut_ = false;
    Vec2 pixelSize_{0.0f};
    Vec2 anchorPoint_{0.0f};  // anchor point in the parent's local pixels, as last laid out
    float scale_ = 1.0f;      // canvas scale as last laid out
};

}  // namespace engine
