// The OpenGL ES 3.0 backend: draws a DrawList into the current framebuffer.
//
// Model: Init() compiles the programs (GLSL ES 3.00) and bakes one pipeline per pass (its
// program and its depth, blend and cull state, GlPipeline.h) in the current context. Render()
// then draws each frame into whatever framebuffer is bound (a window's, or an
// OffscreenContext's) at the list's width and height, as a list of passes, each applying its
// pipeline once before its draws: clear, opaque batches, opaque water, sky (at the far plane,
// so only the pixels nothing opaque covers are shaded), see-through water, transparent
// batches, 3D text, particles, overlays (only the clear and the overlays without a camera).
// A program's per-frame uniforms (view, lighting) are set once per frame, by the first pass
// that uses it. GPU copies of meshes are kept by GlMeshCache. All instances of a frame go up
// in one buffer upload and reach the mesh shader as per-instance vertex attributes; merged
// meshes are kept in world space. The shared glyph atlas is uploaded again only when it has changed; PNG pictures
// when first drawn.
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
