// The primary pointer, read three ways per frame.
//
// Model: once per frame (the Input phase) the service polls its source for the pointer's
// state: held or not, and its position in screen pixels (origin at the bottom-left corner,
// y up). From the previous frame's state it derives wentDown (pressed this frame), held
// (including the frame it went down) and released (let go this frame). A press and release
// both inside one frame count as a press this frame and a release the next.
// The source is injectable: the window feeds mouse, touch and keyboard; scripts and tests
// use ScriptedPointer. With no source the pointer is never held.
// `multiTouchEnabled` mirrors the platform switch: when false, only the first touch is the
// pointer and further fingers are ignored by the window's source.
//
// A press that begins on an overlay button belongs to the button (ClaimPress).
//
// Not here: gestures, keyboard text, several pointers.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/World.h"

#include <memory>

namespace engine {

struct PointerState {
    bool held = false;
    Vec2 position{0.0f};
};

class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual PointerState Poll() = 0;
};

// A pointer driven by code: Press / Release / MoveTo take effect at the next poll.
class ScriptedPointer : public PointerSource {
public:
    void Press() { state_.held = true; }
    void Release() { state_.held = false; }
    void MoveTo(Vec2 p) { state_.position = p; }
    void Set(const PointerState& state) { state_ = state; }
    PointerState Poll() override { return state_; }

private:
    PointerState state_;
};

class Input : public WorldService {
public:
    explicit Input(World& world);
    void OnPhase(FramePhase phase) override;

    // The source is not owned and must outlive its use (or be cleared with nullptr).
    void SetSource(PointerSource* source) { source_ = source; }
    PointerSource* source() const { return source_; }

    bool wentDown() const { return down_ && !claimed_; }
    bool held() const { return held_ && !claimed_; }
    bool released() const { return up_ && !claimed_; }
    // The overlays take the press under way (it began on a button): from now until its
    // release the three reads above report no press at all, so the game never acts on a tap
    // meant for a button. claimedRelease() is that press's release, for the overlays.
    void ClaimPress() { if (held_) claimed_ = true; }
    bool claimedRelease() const { return up_ && claimed_; }
    Vec2 position() const { return position_; }

    bool multiTouchEnabled = false;

    // Reads the source now (the Input phase calls this once per frame).
    void Poll();

private:
    PointerSource* source_ = nullptr;
    bool held_ = false;
    bool down_ = false;
    bool up_ = false;
    bool pendingRelease_ = false;
    bool claimed_ = false;
    Vec2 position_{0.0f};
};

// Sets `pointer`, the source of `input`, to `state` and polls at once, so that every change
// counts even when several reach the same frame (a press and its release, a press, release
// and press again). The fixed-step play loop and the replay steps deliver every pointer
// change this way, so a replay sees exactly what the session saw.
void DeliverPointerChange(Input& input, ScriptedPointer& pointer, const PointerState& state);

}  // namespace engine
