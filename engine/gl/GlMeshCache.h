// GPU copies of meshes for the GL backend. Internal to engine/gl.
//
// Model: a mesh drawn on its own (instanced) gets a vertex array of its object-space
// positions and normals the first time it is drawn, found again by the mesh's address and
// checked against a weak pointer, so a new mesh at a freed one's address gets a copy of its
// own; copies of meshes that are gone are dropped every 30 frames. Its instances come from the
// frame's instance buffer through attributes the backend points at the batch's instances.
// The meshes of a merged draw (each used once, with one instance each) are combined into one
// vertex array in world space, with each instance's colour per vertex: the vertices of a mesh
// are transformed again only when its instance changed since the last frame, so a level's
// resting fragments cost nothing per frame and a collapse re-uploads only what moved. A
// merged set is kept while the same meshes are drawn together in the same order and dropped
// after two frames unused.
// Vertex attributes: 0 position, 1 normal (object space, or world space when merged), 2 a
// merged body's bone and part (Mesh::skin, when the mesh has them),
// 6 colour (merged only; attributes 3 to 5 then read as the identity rows the backend sets).
//
// Not here: what is drawn with them (GlBackend).
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

class GlMeshCache {
public:
    // Attribute locations of the instance rows and colour.
    static constexpr GLuint kRow0 = 3, kColor = 6;
    // A merged body's (bone, part) per vertex (Mesh::skin).
    static constexpr GLuint kSkin = 2;

    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;
    ~GlMeshCache();

    void BeginFrame() { ++frame_; }
    // Drops what is no longer used (see the header comment).
    void EndFrame();
    const GpuMesh& Single(const MeshPtr& mesh);
    // `count` meshes drawn as one, meshes[i] placed and coloured by instances[i].
    const GpuMesh& Merged(const MeshPtr* meshes, const DrawInstance* instances, uint32_t count);
    std::size_t singleCount() const { return singles_.size(); }

private:
    struct MeshCopy {
        std::weak_ptr<const Mesh> source;
        GpuMesh gpu;
    };
    struct MergedCopy {
        std::vector<const Mesh*> keys;
        std::vector<std::weak_ptr<const Mesh>> sources;
        std::vector<uint32_t> firstVertex;   // per mesh, into `vertices`; one past the end last
        std::vector<DrawInstance> instances;  // as last baked
        std::vector<float> vertices;          // world space, kMergedFloats per vertex
        GpuMesh gpu;
        uint64_t lastFrame = 0;
    };
    void Rebuild(MergedCopy& m, const MeshPtr* meshes, const DrawInstance* instances, uint32_t count);

    std::unordered_map<const Mesh*, MeshCopy> singles_;
    std::unordered_map<uint64_t, MergedCopy> merged_;
    uint64_t frame_ = 0;
};

}  // namespace engine
