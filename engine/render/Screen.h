// The size of the screen the world is drawn to, in pixels.
//
// Model: one per world (World::Service<Screen>()); the window or the offscreen target sets
// it before each frame, and everything that maps between the world and the screen (camera
// projection, overlay layout, pointer hit tests) reads it. Headless runs keep the default
// portrait 540 x 960, so their screen-space results match `flexfling shot` at its default
// size. Screen coordinates have their origin at the bottom-left corner, y up, as the pointer's.
//
// Not here: several displays, safe areas, pixel density.
#pragma once

#include "engine/math/Math.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

class Screen : public WorldService {
public:
    explicit Screen(World&) {}

    // Sizes below one pixel are raised to one so aspect ratios stay finite.
    void SetSize(int w, int h) { width_ = std::max(1, w); height_ = std::max(1, h); }
    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return {float(width_), float(height_)}; }
    float aspect() const { return float(width_) / float(height_); }

private:
    int width_ = 540;
    int height_ = 960;
};

}  // namespace engine
