// GPU copies of meshes for the GL backend. Internal to engine/render/gl.
//
// Model: a mesh gets a vertex array (position, normal; a merged one also the index of each
// vertex's instance) the first time it is drawn, found again by the mesh's address and
// checked against a weak pointer, so a new mesh at a freed one's address gets a copy of its
// own. Copies of meshes that are gone are dropped every 30 frames. The meshes of a merged draw
// are combined into one vertex array, kept while the same meshes are drawn together in the
// same order and dropped after two frames unused, so a level's fragments are combined once,
// not every frame.
// Vertex attributes: 0 position, 1 normal, 2 instance index (0 for a mesh of its own).
//
// Not here: what is drawn with them (GlBackend).
#pragma once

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
    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;
    ~GlMeshCache();

    void BeginFrame() { ++frame_; }
    // Drops what is no longer used (see the header comment).
    void EndFrame();
    const GpuMesh& Single(const MeshPtr& mesh);
    // `count` meshes drawn as one, each with its position in the list as instance index.
    const GpuMesh& Merged(const MeshPtr* meshes, uint32_t count);
    std::size_t singleCount() const { return singles_.size(); }

private:
    struct MeshCopy {
        std::weak_ptr<const Mesh> source;
        GpuMesh gpu;
    };
    struct MergedCopy {
        std::vector<const Mesh*> keys;
        std::vector<std::weak_ptr<const Mesh>> sources;
        GpuMesh gpu;
        uint64_t lastFrame = 0;
    };
    std::unordered_map<const Mesh*, MeshCopy> singles_;
    std::unordered_map<uint64_t, MergedCopy> merged_;
    uint64_t frame_ = 0;
};

}  // namespace engine
