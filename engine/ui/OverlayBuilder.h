// Appends the overlays (shown canvases, in order) to a frame's DrawList.
//
// Model: after FrameBuilder has filled the scene part, the overlay builder lays the canvases
// out for the target size (the world's Screen should have that size) and adds one quad per
// image and per glyph of text, in drawing order. Images and text that use the shared atlas
// (plain colour, built-in pictures, all text) join one batch as long as no PNG picture comes
// between them, so a typical overlay is a single draw call.
// Elements on disabled canvases, on inactive objects, disabled components, fully
// transparent colours and empty fills add nothing.
//
// Not here: the scene (FrameBuilder), drawing (backends).
#pragma once

namespace engine {

class World;
struct DrawList;

class OverlayBuilder {
public:
    void Build(World& world, int width, int height, DrawList& out);
};

}  // namespace engine
