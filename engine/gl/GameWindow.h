// The game's window: an SDL2 window with an OpenGL ES 3.0 context, and the primary pointer.
//
// Model: Open() creates a resizable window of the given size with a vsynced GL ES 3.0
// context current, or returns null with the reason when there is no display or no ES 3
// driver. PumpEvents() drains SDL's event queue, tracking the pointer and handing every
// event to the caller's handler, and reports false once the window was asked to close.
// As a PointerSource the window reports the primary pointer as held while the left mouse
// button, the first finger on a touch screen, or the space bar is down; its position is in
// drawable pixels with the origin at the bottom-left corner. With `multiTouchEnabled` false
// only the first finger counts; later fingers are ignored until it lifts.
//
// Not here: the frame loop (the play command), drawing (SceneRenderer), pause policy.
#pragma once

#include "engine/input/Input.h"

#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class GameWindow : public PointerSource {
public:
    static std::unique_ptr<GameWindow> Open(const std::string& title, int width, int height, std::string* error);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    bool PumpEvents(const std::function<void(const SDL_Event&)>& handler = {});
    // Waits up to `ms` for an event (for an idle, minimised window), then pumps.
    bool WaitEvents(int ms, const std::function<void(const SDL_Event&)>& handler = {});
    void MakeCurrent();
    void Present();
    int drawableWidth() const;
    int drawableHeight() const;
    bool minimised() const;

    PointerState Poll() override;
    bool multiTouchEnabled = false;

private:
    GameWindow() = default;
    void Handle(const SDL_Event& e);
    Vec2 FromWindow(float x, float y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool closed_ = false;
    bool mouse_ = false, space_ = false, finger_ = false;
    long long fingerId_ = 0;
    Vec2 position_{0.0f};
};

}  // namespace engine
