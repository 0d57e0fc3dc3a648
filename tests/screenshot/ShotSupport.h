// Offscreen frames for screenshot tests: render a world into an image, write it beside the
// build for a person to look at, and read coarse facts back (colours, coverage, rows).
#pragma once

#include "engine/math/Math.h"
#include "engine/render/PngFile.h"
#include "engine/gl/GlContext.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "engine/ui/UiRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shot {

struct Rgb {
    int r = 0, g = 0, b = 0;
    // Largest channel difference.
    int DistanceTo(const Rgb& o) const { return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)}); }
    static Rgb From(const engine::Color& c) {
        auto q = [](float v) { return int(std::lround(engine::math::Clamp01(v) * 255.0f)); };
        return {q(c.r), q(c.g), q(c.b)};
    }
    bool Bluish() const { return b > r + 25; }
};

// An RGBA frame with row 0 at the bottom, so (x, y) reads like a screen point.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Fraction of the pixels of the rectangle [x0, x1) × [y0, y1) for which `test` holds.
    double Fraction(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) const {
        long hits = 0, all = 0;
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x, ++all)
                if (test(At(x, y))) ++hits;
        return all ? double(hits) / double(all) : 0.0;
    }
};

// One offscreen context and renderer for a test; Ready() is false (with the reason) when
// the machine cannot make a GL ES 3.0 context, and the test should skip.
class Renderer {
public:
    Renderer(int width, int height, const std::filesystem::path& contentDir) : width_(width), height_(height) {
        context_ = engine::OffscreenContext::Create(width, height, &why_);
        if (!context_) return;
        engine::SceneRenderer::ConfigureAssets(contentDir);
        if (!renderer_.Init(&why_)) context_.reset();
    }
    bool Ready() const { return context_ != nullptr; }
    const std::string& why() const { return why_; }

    Image Render(engine::World& world) {
        context_->Bind();
        renderer_.Render(world, width_, height_);
        return Image{width_, height_, context_->ReadPixels()};
    }
    engine::SceneRenderer& scene() { return renderer_; }

private:
    int width_, height_;
    std::string why_;
    std::unique_ptr<engine::OffscreenContext> context_;
    engine::SceneRenderer renderer_;
};

// A screen-space rectangle of an overlay element, in pixels (origin bottom-left).
struct PixelRect {
    int x0, y0, x1, y1;
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};
inline PixelRect RectOf(const engine::Object& o) {
    const engine::UiRect* r = o.GetComponent<engine::UiRect>();
    engine::Vec3 at = o.transform().position();
    engine::Vec2 size = r->pixelSize() * engine::Vec2(o.transform().lossyScale());
    engine::Vec2 lo = engine::Vec2(at) - r->pivot * size;
    return {int(lo.x), int(lo.y), int(lo.x + size.x), int(lo.y + size.y)};
}

// Writes the frame to <build>/screenshots/<name>.png so it can be looked at after the run.
inline void Keep(const Image& image, const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(FF_BINARY_DIR) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!engine::WritePng((dir / (name + ".png")).string(), image.width, image.height, image.rgba.data(), true, &error))
        ADD_FAILURE() << error;
}

}  // namespace shot

// Mesa keeps some driver state for the life of the process; it is not ours to free. Weak, so
// every test file of the program may include this header.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\n"
           "leak:libGLX_mesa\nleak:libdrm\nleak:libSDL2\n";
}
