/*
 * Gets a GL ES 3.0 context without a visible window by one of two routes, and owns the framebuffer
 * that is drawn into. Create tries MakeEgl, then MakeSdl. The object it returns holds either egl_
 * or sdl_, and Bind chooses its call by which one is set. Both routes leave their context current,
 * which MakeFramebuffer relies on, since GL calls act on whatever context is current. The GL names
 * and the size are shared by Bind, Resize, ReadPixels and the destructor, and the names must be
 * freed while this context still exists and is current.
 */
#include "engine/gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

// Also cleans up after a MakeEgl that stopped halfway, so each handle is tested first. The context
// is released before it is destroyed because EGL puts off destroying one that is still current.
struct OffscreenContext::Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    ~Egl() {
        if (display != EGL_NO_DISPLAY) {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
            // The display stays initialised: EGL hands the same one to every later context,
            // and terminating it would unload the driver for the next.
        }
    }
};

// MakeSdl creates this only after SDL_InitSubSystem has succeeded, so the SDL_QuitSubSystem here
// balances exactly one init. The context goes before the window it was made for.
struct OffscreenContext::Sdl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Sdl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// Matches whole words in a space-separated list: a bare strstr would find "EGL_EXT_platform"
// inside "EGL_EXT_platform_base", but here the '_' after the match rejects it and the search goes
// on. A null list, which eglQueryString gives on failure, counts as having no extensions. `name`
// must not be empty, since the search advances by its length.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Call it straight after the failing call: eglGetError reports on the latest EGL call of this
// thread.
std::string EglError(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<OffscreenContext::Egl> OffscreenContext::MakeEgl(std::string& why) {
    // Without a display this asks for the client extensions, which can be read before any display
    // is opened.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(client, "EGL_MESA_platform_surfaceless")) {
        why = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getDisplay) { why = "eglGetPlatformDisplayEXT is missing"; return nullptr; }
    // From here on an early return destroys `egl`, which undoes the steps done so far.
    auto egl = std::make_unique<OffscreenContext::Egl>();
    egl->display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl->display == EGL_NO_DISPLAY) { why = EglError("eglGetPlatformDisplayEXT"); return nullptr; }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(egl->display, &major, &minor)) {
        why = EglError("eglInitialize");
        // Cleared so that the destructor makes no calls on a display that never initialised.
        egl->display = EGL_NO_DISPLAY;
        return nullptr;
    }
    if (!HasExtension(eglQueryString(egl->display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        why = "EGL display cannot make a context current without a surface";
        return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) { why = EglError("eglBindAPI"); return nullptr; }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no config is not an error yet: a null config is passed on, and eglCreateContext
    // decides whether the driver accepts it. Drawing goes to our own framebuffer object, so the
    // config's colour and depth formats do not matter.
    if (!eglChooseConfig(egl->display, configAttribs, &config, 1, &count) || count == 0) config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    egl->context = eglCreateContext(egl->display, config, EGL_NO_CONTEXT, contextAttribs);
    if (egl->context == EGL_NO_CONTEXT) { why = EglError("eglCreateContext (OpenGL ES 3.0)"); return nullptr; }
    if (!eglMakeCurrent(egl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl->context)) {
        why = EglError("eglMakeCurrent");
        return nullptr;
    }
    return egl;
}

std::unique_ptr<OffscreenContext::Sdl> OffscreenContext::MakeSdl(std::string& why) {
    // The hint must come before the init, which is when SDL picks its video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) { why = std::string("SDL offscreen video: ") + SDL_GetError(); return nullptr; }
    auto sdl = std::make_unique<OffscreenContext::Sdl>();
    // SDL reads these attributes when it creates the window and the context, so they are set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The window only carries the context. Its 16x16 size is independent of the framebuffer's.
    sdl->window = SDL_CreateWindow("offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdl->window) { why = std::string("SDL offscreen window: ") + SDL_GetError(); return nullptr; }
    sdl->context = SDL_GL_CreateContext(sdl->window);
    if (!sdl->context) { why = std::string("SDL offscreen GL ES 3.0 context: ") + SDL_GetError(); return nullptr; }
    return sdl;
}

std::unique_ptr<OffscreenContext> OffscreenContext::Create(int width, int height, std::string* error) {
    std::unique_ptr<OffscreenContext> ctx(new OffscreenContext());
    // Both reasons are kept, so that the error tells why each route failed.
    std::string eglWhy, sdlWhy;
    ctx->egl_ = MakeEgl(eglWhy);
    if (ctx->egl_) {
        ctx->via_ = "EGL surfaceless";
    } else {
        ctx->sdl_ = MakeSdl(sdlWhy);
        if (!ctx->sdl_) {
            if (error) *error = "no offscreen OpenGL ES 3.0 context: " + eglWhy + "; " + sdlWhy;
            return nullptr;
        }
        ctx->via_ = "SDL offscreen";
    }
    // Zero and negative sizes become 1, as a framebuffer with an empty attachment is incomplete.
    ctx->width_ = std::max(1, width);
    ctx->height_ = std::max(1, height);
    if (!ctx->MakeFramebuffer(error)) return nullptr;
    return ctx;
}

// Binds first so that the deletes reach this context's names and not those of another current one.
// The body runs before egl_ and sdl_ are destroyed, so the context is still there.
OffscreenContext::~OffscreenContext() {
    Bind();
    FreeFramebuffer();
}

void OffscreenContext::Bind() {
    if (egl_) eglMakeCurrent(egl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_->context);
    else if (sdl_) SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

// Needs the context current and the three names at zero, or the old objects would be lost. On
// failure the names stay set, for FreeFramebuffer to delete later. On success the new framebuffer
// is left bound with a matching viewport.
bool OffscreenContext::MakeFramebuffer(std::string* error) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "offscreen framebuffer of " + std::to_string(width_) + "x" + std::to_string(height_) +
                            " is incomplete (status " + std::to_string(status) + ")";
        return false;
    }
    glViewport(0, 0, width_, height_);
    return true;
}

void OffscreenContext::FreeFramebuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    // Zero marks a name as not made, so a second call deletes nothing.
    fbo_ = color_ = depth_ = 0;
}

// Sizes are clamped before the comparison, so asking for 0x5 on a 1x5 target changes nothing. That
// early return does not bind the context. A real change discards the picture drawn so far.
bool OffscreenContext::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return true;
    Bind();
    FreeFramebuffer();
    width_ = width;
    height_ = height;
    return MakeFramebuffer(nullptr);
}

// Asks whichever context is current, without binding this one first.
std::string OffscreenContext::renderer() const {
    const GLubyte* r = glGetString(GL_RENDERER);
    return r ? reinterpret_cast<const char*>(r) : "unknown";
}

std::vector<uint8_t> OffscreenContext::ReadPixels() {
    Bind();
    std::vector<uint8_t> px(std::size_t(width_) * std::size_t(height_) * 4);
    // Rows are packed without gaps, so 3x2 pixels fill exactly 24 bytes and pixel (x, y) starts at
    // (y * width + x) * 4. An alignment of 8 left by other code would pad the 12-byte rows to 16
    // and write past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// Acts on the current context, so call Bind first if another may be current.
void OffscreenContext::Finish() { glFinish(); }

}  // namespace engine
