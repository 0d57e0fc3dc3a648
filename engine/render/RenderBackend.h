// The drawing side of the renderer: something that turns a DrawList into pixels.
//
// Model: the program builds a DrawList each frame (FrameBuilder for the scene, the overlay
// builder for canvases) and hands it to a backend, which draws it into whatever target is
// current (a window, an offscreen framebuffer, or nothing at all). Backends report what the
// last frame cost in draw calls. NullBackend draws nothing and serves tests; GlBackend
// (engine/gl) draws with OpenGL ES 3.0.
//
// Not here: building the list (FrameBuilder), creating windows or contexts (engine/gl).
#pragma once

namespace engine {

struct DrawList;

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(const DrawList& list) = 0;
    virtual RenderStats lastFrame() const = 0;
};

}  // namespace engine
