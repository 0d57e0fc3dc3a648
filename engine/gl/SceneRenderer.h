// Draws a world: builds the frame's DrawList (scene, then overlays) and hands it to the GL
// backend, into the framebuffer that is bound.
//
// Model: one per render loop, created and used with a GL ES 3.0 context current. Render()
// first sets the world's Screen to the target size, so layout and projections match what is
// drawn. ConfigureAssets() points the font and the overlay pictures at their files: the font
// copied beside the program (<program dir>/fonts/DejaVuSans.ttf) when there is one, else the
// build tree's copy; pictures from <content>/pictures.
//
// Not here: contexts (GlContext.h, GameWindow.h), the frame loop.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/FrameBuilder.h"
#include "engine/gl/GlBackend.h"
#include "engine/ui/OverlayBuilder.h"

#include <filesystem>
#include <string>

namespace engine {

class World;

class SceneRenderer {
public:
    static void ConfigureAssets(const std::filesystem::path& contentDir);

    bool Init(std::string* error = nullptr) { return backend_.Init(error); }
    void Render(World& world, int width, int height);
    // Only builds the lists (for measuring the CPU side): the scene's, then the overlays'.
    void Build(World& world, int width, int height);
    void BuildScene(World& world, int width, int height);
    void BuildOverlays(World& world, int width, int height);
    // Draws the lists last built.
    void Draw() { backend_.Render(list_); }

    const DrawList& drawList() const { return list_; }
    RenderStats lastFrame() const { return backend_.lastFrame(); }
    GlBackend& backend() { return backend_; }

private:
    FrameBuilder frame_;
    OverlayBuilder overlay_;
    DrawList list_;
    GlBackend backend_;
};

}  // namespace engine
