/*
 * Opens an SDL window with an OpenGL ES context and turns SDL's events into one pointer's state.
 * Open() builds the object in stages and gives up with a reason at the first that fails. After
 * that PumpEvents() or WaitEvents() passes each event through Handle(), which updates the held
 * flags, position_ and closed_, and then to the caller's handler. Poll() reads only that stored
 * state, so it is as fresh as the last pump.
 */
#include "engine/gl/GameWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace engine {

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& title, int width, int height, std::string* error) {
    // The SDL error is copied into the text here, before a half-built window is destroyed on
    // return and its SDL calls can change it.
    auto fail = [&](const std::string& why) {
        if (error) *error = why + (SDL_GetError()[0] ? std::string(": ") + SDL_GetError() : std::string());
        return nullptr;
    };
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");       // ES contexts through EGL on desktops too
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");     // a mouse is not a finger
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server SDL would quietly fall back to its offscreen driver (and the
    // Wayland client library would complain on stderr first); say so plainly instead.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        if (error) *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display");
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // An offscreen or dummy driver counts as no display unless SDL_VIDEODRIVER names exactly that
    // driver, as with SDL_VIDEODRIVER=dummy for a run without a screen.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        // No GameWindow exists yet, so its destructor cannot balance the SDL_InitSubSystem above.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) *error = std::string("only SDL's '") + driver + "' video driver is available";
        return nullptr;
    }
    // From here on every early return destroys `w`, which frees whatever was made and quits the
    // subsystems.
    std::unique_ptr<GameWindow> w(new GameWindow());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) return fail("cannot open a window");
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) return fail("no OpenGL ES 3.0 context");
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // When plain vsync is refused, adaptive vsync is tried; failing that too does not stop the
    // window from opening.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(-1);
    return w;
}

// Either pointer may be null after a failed Open(). The context goes before the window it was made
// for.
GameWindow::~GameWindow() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GameWindow::MakeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void GameWindow::Present() { SDL_GL_SwapWindow(window_); }

int GameWindow::drawableWidth() const {
    int w, h;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GameWindow::drawableHeight() const {
    int w, h;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

bool GameWindow::minimised() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

// Scales window units to drawable pixels and flips y. With an 800x600 window and a 1600x1200
// drawable, (100, 50) becomes (200, 1100). A zero-sized window keeps a scale of 1 rather than
// dividing by zero.
Vec2 GameWindow::FromWindow(float x, float y) const {
    int ww, wh, dw, dh;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    float sx = ww > 0 ? float(dw) / float(ww) : 1.0f, sy = wh > 0 ? float(dh) / float(wh) : 1.0f;
    return {x * sx, (float(wh) - y) * sy};
}

void GameWindow::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: closed_ = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL synthesises from touches are dropped, since the finger cases
            // already handle those touches.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_ = e.type == SDL_MOUSEBUTTONDOWN;
            position_ = FromWindow(float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            position_ = FromWindow(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (finger_ && e.tfinger.fingerId != fingerId_ && !multiTouchEnabled) break;
            // The first finger down is remembered by id; a later one does not replace it, and only
            // its own lift clears finger_.
            if (e.type == SDL_FINGERDOWN && !finger_) { finger_ = true; fingerId_ = e.tfinger.fingerId; }
            if (e.type == SDL_FINGERUP && e.tfinger.fingerId == fingerId_) finger_ = false;
            int dw, dh;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            // Finger coordinates are fractions of the window measured from the top, so they skip
            // FromWindow(): y = 0.25 on a 1200-pixel drawable gives 900.
            position_ = Vec2(e.tfinger.x * float(dw), (1.0f - e.tfinger.y) * float(dh));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_SPACE) space_ = e.type == SDL_KEYDOWN;
            break;
        default: break;
    }
}

bool GameWindow::PumpEvents(const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The handler runs after Handle(), so a Poll() inside it already sees this event.
        Handle(e);
        if (handler) handler(e);
    }
    // closed_ is never cleared, so every later call returns false too.
    return !closed_;
}

bool GameWindow::WaitEvents(int ms, const std::function<void(const SDL_Event&)>& handler) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
        Handle(e);
        if (handler) handler(e);
    }
    // Drains what queued up behind the first event, and gives the open or closed result after a
    // timeout as well.
    return PumpEvents(handler);
}

PointerState GameWindow::Poll() { return {mouse_ || space_ || finger_, position_}; }

}  // namespace engine
