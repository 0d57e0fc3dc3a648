#include "engine/input/Input.h"

namespace engine {

// Edges collect from the end of one frame to the end of the next, so the window may also call
// Poll() while it pumps events between frames: whatever it sees lands in the coming frame.
// A press and its release seen by polls of the same frame leave the pointer held for this
// frame and report the release when the next frame begins (pendingRelease_).

Input::Input(World&) {}

void Input::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) {
        Poll();
    } else if (phase == FramePhase::EndOfFrame) {
        if (up_) claimed_ = false;  // the claimed press has ended
        down_ = false;
        up_ = false;
        if (pendingRelease_) {
            pendingRelease_ = false;
            held_ = false;
            up_ = true;
        }
    }
}

void Input::Poll() {
    const PointerState state = source_ ? source_->Poll() : PointerState{false, position_};
    position_ = state.position;
    if (state.held == held_) {
        // Held again after a release that is still waiting for the next frame: the release
        // stays queued, and the next frame's poll reports the new press.
        return;
    }
    if (state.held) {
        held_ = true;
        down_ = true;
    } else if (down_) {
        pendingRelease_ = true;  // pressed this frame: keep it held until the next
    } else {
        held_ = false;
        up_ = true;
    }
}

void DeliverPointerChange(Input& input, ScriptedPointer& pointer, const PointerState& state) {
    pointer.Set(state);
    input.Poll();
}

}  // namespace engine
