// CPU-side triangle meshes shared by physics, fracture and rendering.
//
// Model: indexed triangles with per-vertex positions and normals in the
// object's local space, optional blend shapes (per-vertex position deltas with a name), and
// axis-aligned bounds, and for rendering an optional coarser stand-in for when it is small on
// screen. Meshes are immutable once built and shared through
// std::shared_ptr<const Mesh>; many renderers may draw the same mesh.
// Winding: for a triangle (a, b, c) the outward normal is cross(b - a, c - a), computed
// with the plain cross-product formula; every generator and the fracture step keep to it.
//
// Not here: GPU buffers (engine/gl), UVs beyond one channel, skinning weights (a merged body's
// vertices each follow one bone).
#pragma once

#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    void Encapsulate(const Vec3& p) { min = glm::min(min, p); max = glm::max(max, p); }
};

struct BlendShape {
    std::string name;
    std::vector<Vec3> deltas;  // one per vertex, added at full weight (weight 100)
};

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;  // optional; empty or one per vertex
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<BlendShape> blendShapes;
    // Rendering only, empty but for a MergedBody's mesh: per vertex its bone and its part.
    std::vector<Vec2> skin;
    Bounds bounds;
    // Rendering only: a cheaper mesh of the same shape, drawn instead where this one's
    // bounding sphere (around `bounds`, times the largest scale) would be under
    // `coarserBelowPixels` in radius on screen (too small for the difference to show); null
    // for none. A copy that changes the shape resets it.
    std::shared_ptr<const Mesh> coarser;
    float coarserBelowPixels = 0.0f;

    void RecomputeBounds();
    std::size_t triangleCount() const { return indices.size() / 3; }
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace engine
