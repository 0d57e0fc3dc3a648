// The OpenGL ES 3.0 backend: draws a DrawList into the current framebuffer.
//
// Model: Init() compiles the programs (GLSL ES 3.00) in the current context; Render() then
// draws each frame into whatever framebuffer is bound (a window's, or an OffscreenContext's)
// at the list's width and height, in the order DrawList describes. GPU copies of meshes are
// made the first time a mesh is drawn and dropped once the mesh itself is gone; the meshes of
// a merged batch are combined into one buffer that is rebuilt only when the set of meshes
// changes. All instances of a frame go up in one texture upload. The shared glyph atlas is
// uploaded again only when it has changed; PNG pictures when first drawn.
// Faces are culled by the engine's winding (the outward normal is cross(b - a, c - a)).
// The backend must be used and destroyed with its context current.
//
// Not here: contexts and windows (GlContext.h, GameWindow.h), building the list.
#pragma once

#include "engine/render/RenderBackend.h"

#include <memory>
#include <string>

namespace engine {

class GlBackend : public RenderBackend {
public:
    GlBackend();
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // False (and the reason in `error`) if a program does not compile or link.
    bool Init(std::string* error = nullptr);
    void Render(const DrawList& list) override;
    RenderStats lastFrame() const override { return stats_; }
    // Meshes with a GPU copy (for tests of the cache).
    std::size_t cachedMeshes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace engine
