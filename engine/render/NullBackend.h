// A backend that draws nothing: it counts what a real backend would issue for each frame.
// Tests and headless runs use it; see RenderBackend.h.
#pragma once

#include "engine/render/RenderBackend.h"

namespace engine {

class NullBackend : public RenderBackend {
public:
    void Render(const DrawList& list) override;
    RenderStats lastFrame() const override { return last_; }
    int frames() const { return frames_; }

private:
    RenderStats last_;
    int frames_ = 0;
};

}  // namespace engine
