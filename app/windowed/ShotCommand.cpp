// flexfling shot: runs the level scene like `sim`, then renders its last frame offscreen
// and writes it as a PNG.
#include "app/common/LevelRun.h"
#include "app/windowed/WindowCommands.h"
#include "engine/render/PngFile.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/SceneRenderer.h"
#include "game/level/MoverPreview.h"

#include <cstdio>
#include <filesystem>

namespace app {

int RunShot(const Options& options) {
    if (options.out.empty()) {
        std::fprintf(stderr, "flexfling shot: --out FILE.png is required\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::path outDir = std::filesystem::path(options.out).parent_path();
    if (!outDir.empty() && !std::filesystem::is_directory(outDir, ec)) {
        std::fprintf(stderr, "flexfling shot: cannot write '%s': folder '%s' does not exist\n", options.out.c_str(),
                     outDir.string().c_str());
        return 2;
    }
    // Layout and projections during the run use the size of the picture.
    std::optional<LevelRun> run = StartLevelRun(options, [&](engine::HeadlessRunner& runner) {
        runner.world().Service<engine::Screen>().SetSize(options.width, options.height);
    });
    if (!run) return 2;
    engine::HeadlessRunner& runner = *run->runner;
    const bool finished = runner.RunSteps(run->steps);
    // A picture is of a frame that has run, as `play` shows it: with no steps, the first
    // (the level generated, the player placed, the first prompt up).
    if (runner.frame() == 0) runner.Frame();
    for (const std::string& note : runner.notes()) std::fprintf(stderr, "flexfling shot: %s\n", note.c_str());
    // A level the run reached that could not be built: no picture of what is not the game.
    if (runner.contentBroken()) return 2;
    // A recording sets the screen it was played on; the picture keeps --size.
    if (const engine::Screen& screen = runner.world().Service<engine::Screen>();
        screen.width() != options.width || screen.height() != options.height)
        std::fprintf(stderr, "flexfling shot: the steps set a %dx%d screen, the picture is %dx%d: give --size %dx%d to draw "
                             "it as laid out\n",
                     screen.width(), screen.height(), options.width, options.height, screen.width(), screen.height());
    if (options.previewMovers) game::MoverPreview::AddGhosts(runner.world());

    std::string error;
    std::unique_ptr<engine::OffscreenContext> context =
        engine::OffscreenContext::Create(options.width, options.height, &error);
    if (!context) {
        std::fprintf(stderr, "flexfling shot: %s\n", error.c_str());
        return 3;
    }
    engine::SceneRenderer::ConfigureAssets(options.contentDir);
    engine::SceneRenderer renderer;
    if (!renderer.Init(&error)) {
        std::fprintf(stderr, "flexfling shot: %s\n", error.c_str());
        return 3;
    }
    if (options.noOverlays)
        for (engine::Canvas* canvas : runner.world().FindAll<engine::Canvas>(true)) canvas->SetEnabled(false);
    context->Bind();
    renderer.Render(runner.world(), options.width, options.height);
    std::vector<uint8_t> pixels = context->ReadPixels();
    if (!engine::WritePng(options.out, options.width, options.height, pixels.data(), true, &error)) {
        std::fprintf(stderr, "flexfling shot: %s\n", error.c_str());
        return 2;
    }
    return finished ? 0 : 1;
}

}  // namespace app
