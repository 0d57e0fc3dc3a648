// The size of the world content may describe, checked when content is loaded.
//
// Model: a level is a few hundred metres across; anything far beyond that is a typing slip
// (a control point at y = 1e6) that would make the builders that measure the world (deck
// meshes sized by length, tables of arc-length samples) allocate without bound. Content
// checks refuse coordinates outside ±kMaxCoordinate world units (metres) on every axis, and
// non-finite ones; builders still guard themselves at run time (see MeshFactory.h).
//
// Not here: the limits of one kind of content (spline points, deck samples) live with it.
#pragma once

#include "engine/math/Math.h"

#include <cmath>

namespace engine {

inline constexpr float kMaxCoordinate = 10000.0f;

// Finite and within ±kMaxCoordinate on every axis.
inline bool WithinWorld(const Vec3& p) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i]) || std::fabs(p[i]) > kMaxCoordinate) return false;
    return true;
}

}  // namespace engine
