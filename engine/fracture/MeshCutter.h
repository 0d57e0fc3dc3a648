// Cutting a closed triangle mesh into pieces with planes.
//
// Model: the mesh is first scaled per axis (so cuts are laid out in the space the player
// sees, not the mesh's unit space), then split again and again: the piece with the largest
// volume is cut by a plane through its centroid, across its longest extent, tilted and
// shifted a little at random, until there are `count` pieces. Every cut closes both halves
// with a flat cap (the cut faces get their own normals and planar UVs), so each piece is a
// closed solid; the pieces tile the mesh exactly (their volumes add up to the mesh's, and
// none reaches outside it). A convex mesh gives convex pieces; a bent one (a curved deck)
// gives pieces that are each the part of the mesh inside one convex cell.
// The same mesh, scale, count and seed give the same pieces on every platform.
//
// The mesh must be closed and consistently wound (Mesh.h); an open mesh is cut without caps.
// Use MeshFracture (the component) to turn pieces into objects.
//
// Not here: Voronoi patterns, interior materials, cutting meshes with blend shapes (they are
// cut in their rest pose and lose their shapes).
#pragma once

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MeshCutter {
public:
    struct Vertex {
        Vec3 position{0.0f};
        Vec3 normal{0.0f, 1.0f, 0.0f};
        Vec2 uv{0.0f};
    };

    struct Piece {
        std::vector<Vertex> corners;  // three per triangle, wound outward
        double volume = 0.0;
        Vec3 centroid{0.0f};  // of the enclosed volume
        Bounds bounds;
    };

    // Cuts `mesh`, scaled by `scale`, into `count` pieces (clamped to 1..256). Fewer come back
    // only when a piece cannot be cut any further (it has no volume to split). An empty mesh or
    // a zero scale gives none.
    static std::vector<Piece> Cut(const Mesh& mesh, const Vec3& scale, int count, uint32_t seed);

    // The same cut made a step at a time, so that its cost can be spread over frames: the
    // constructor copies the mesh in, scaled; the first Step() merges its flat regions into
    // faces, each later one makes one plane cut; Take() hands out the pieces, which are
    // Cut()'s bit for bit however the steps were spread. Nothing refers to the mesh
    // afterwards.
    class Cutting {
    public:
        Cutting(const Mesh& mesh, const Vec3& scale, int count, uint32_t seed);
        ~Cutting();
        Cutting(const Cutting&) = delete;
        Cutting& operator=(const Cutting&) = delete;
        // One step (see above); true (doing nothing) once there is nothing left to do.
        bool Step();
        bool done() const;
        // The pieces; steps to the end first if needed. Call once.
        std::vector<Piece> Take();

    private:
        struct State;
        std::unique_ptr<State> s_;
    };

    // The piece as an indexed mesh whose origin is `origin` (positions are piece - origin).
    static MeshPtr ToMesh(const Piece& piece, const Vec3& origin, std::string name);
};

}  // namespace engine
