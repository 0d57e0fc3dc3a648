// OpenGL ES 3.0 contexts without a window: screenshots, tests and benchmarks.
//
// Model: OffscreenContext makes a GL ES 3.0 context current on this thread and binds a
// framebuffer object of the requested size (RGBA8 colour, 24-bit depth) as the target of
// everything drawn. It first asks EGL for a surfaceless display (Mesa's surfaceless platform:
// no X server, no GPU needed, llvmpipe renders on the CPU), and falls back to SDL's offscreen
// video driver. Create() returns null with a one-line reason when neither works (no EGL, no
// ES 3 driver), so callers can report or skip cleanly.
// One context per thread; the context lives until the object is destroyed.
//
// Not here: windows (GameWindow), drawing (GlBackend).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class OffscreenContext {
public:
    static std::unique_ptr<OffscreenContext> Create(int width, int height, std::string* error = nullptr);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Makes the context current and its framebuffer the draw target.
    void Bind();
    // Reallocates the framebuffer (keeps the context).
    bool Resize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // "EGL surfaceless" or "SDL offscreen", and the GL renderer string.
    const std::string& via() const { return via_; }
    std::string renderer() const;
    // Waits for drawing to finish and returns the framebuffer as RGBA8, row 0 at the bottom.
    std::vector<uint8_t> ReadPixels();
    // Waits for drawing to finish (for timing).
    void Finish();

private:
    OffscreenContext() = default;
    bool MakeFramebuffer(std::string* error);
    void FreeFramebuffer();

    struct Egl;
    struct Sdl;
    static std::unique_ptr<Egl> MakeEgl(std::string& why);
    static std::unique_ptr<Sdl> MakeSdl(std::string& why);
    std::unique_ptr<Egl> egl_;
    std::unique_ptr<Sdl> sdl_;
    std::string via_;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
