/*
 * Keeps vertex and index buffers for meshes so that later draws can reuse an upload. Single finds
 * a mesh by its address and Merged finds an ordered run by a hash of its addresses; both check
 * weak pointers before reusing an entry and rebuild it on a mismatch. EndFrame drops stale copies,
 * so references returned earlier may not outlive it. The destructor makes GL calls as well and
 * needs the context current.
 */
#include "engine/render/gl/GlMeshCache.h"

namespace engine {
namespace {

void Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    // Resets the whole record; a zero vao tells Single and Merged to upload again.
    m = GpuMesh();
}

Vec3 NormalOf(const Mesh& m, std::size_t i) { return i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0); }

void AppendVertices(const Mesh& m, float instance, bool withIndex, std::vector<float>& out) {
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i], n = NormalOf(m, i);
        out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        if (withIndex) out.push_back(instance);
    }
}

void Upload(GpuMesh& g, const std::vector<float>& vertices, int floatsPerVertex, const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    GLsizei stride = GLsizei(floatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    if (floatsPerVertex > 6) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    } else {
        glDisableVertexAttribArray(2);
        glVertexAttrib1f(2, 0.0f);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    g.indexCount = GLsizei(indices.size());
    glBindVertexArray(0);
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : singles_) Free(m.gpu);
    for (auto& [k, m] : merged_) Free(m.gpu);
}

const GpuMesh& GlMeshCache::Single(const MeshPtr& m) {
    MeshCopy& s = singles_[m.get()];
    if (s.gpu.vao && s.source.lock() != m) Free(s.gpu);  // a new mesh at a freed one's address
    if (!s.gpu.vao) {
        std::vector<float> v;
        v.reserve(m->positions.size() * 6);
        AppendVertices(*m, 0.0f, false, v);
        Upload(s.gpu, v, 6, m->indices);
        s.source = m;
    }
    return s.gpu;
}

const GpuMesh& GlMeshCache::Merged(const MeshPtr* meshes, uint32_t count) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < count; ++i) {
        h ^= reinterpret_cast<uintptr_t>(meshes[i].get());
        h *= 1099511628211ull;
    }
    MergedCopy& m = merged_[h];
    bool same = m.gpu.vao && m.keys.size() == count;
    // The hash only picks the slot; this ordered comparison catches collisions and new meshes at
    // reused addresses.
    for (uint32_t i = 0; same && i < count; ++i) same = m.keys[i] == meshes[i].get() && m.sources[i].lock() == meshes[i];
    if (!same) {
        Free(m.gpu);
        m.keys.clear();
        m.sources.clear();
        std::vector<float> v;
        std::vector<uint32_t> idx;
        for (uint32_t i = 0; i < count; ++i) {
            const Mesh& mesh = *meshes[i];
            // Shifts the mesh's indices past the vertices already added: 168 floats in `v` make
            // base 168 / 7 = 24, so index 3 becomes 27.
            uint32_t base = uint32_t(v.size() / 7);
            AppendVertices(mesh, float(i), true, v);
            for (uint32_t k : mesh.indices) idx.push_back(base + k);
            m.keys.push_back(&mesh);
            m.sources.push_back(meshes[i]);
        }
        Upload(m.gpu, v, 7, idx);
    }
    m.lastFrame = frame_;
    return m.gpu;
}

void GlMeshCache::EndFrame() {
    for (auto it = merged_.begin(); it != merged_.end();) {
        // A run last used in frame 10 is kept at 11 and 12 and freed at 13.
        if (it->second.lastFrame + 2 < frame_) {
            Free(it->second.gpu);
            it = merged_.erase(it);
        } else {
            ++it;
        }
    }
    // Singles are freed when their mesh has died, not for being idle. The scan runs when frame_ is
    // a multiple of 30, so a dead mesh's buffers can linger until then.
    if (frame_ % 30 != 0) return;
    for (auto it = singles_.begin(); it != singles_.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = singles_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
