/*
 * Fills one DrawList per frame from two builders and draws it: the scene is built first, the
 * overlays go into the same list_, and Draw hands that list to the backend.
 */
#include "engine/gl/SceneRenderer.h"

#include "engine/render/Font.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

#include <SDL.h>

namespace engine {

void SceneRenderer::ConfigureAssets(const std::filesystem::path& contentDir) {
    PictureLibrary::Shared().SetDirectory(contentDir / "pictures");
    // SDL returns null where it cannot tell the program's directory, and the font path then stays
    // as it was; otherwise the caller frees the string.
    if (char* base = SDL_GetBasePath()) {
        std::filesystem::path font = std::filesystem::path(base) / "fonts" / "DejaVuSans.ttf";
        SDL_free(base);
        std::error_code ec;
        if (std::filesystem::exists(font, ec)) Font::SetDefaultPath(font.string());
    }
}

void SceneRenderer::BuildScene(World& world, int width, int height) {
    world.Service<Screen>().SetSize(width, height);
    frame_.Build(world, width, height, list_);
}

void SceneRenderer::BuildOverlays(World& world, int width, int height) { overlay_.Build(world, width, height, list_); }

void SceneRenderer::Build(World& world, int width, int height) {
    BuildScene(world, width, height);
    BuildOverlays(world, width, height);
}

void SceneRenderer::Render(World& world, int width, int height) {
    Build(world, width, height);
    Draw();
}

}  // namespace engine
