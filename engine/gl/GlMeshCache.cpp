/*
 * Turns meshes into GL vertex arrays, either one mesh in object space (Single) or many baked into
 * one world-space array (Merged). Both fill their buffers through MakeBuffers and then describe
 * the layout with Attribute, which depends on the bindings MakeBuffers leaves behind. BeginFrame
 * advances frame_, Merged stamps its copy with it, and EndFrame compares the two to find stale
 * copies, so a frame's draws belong between those calls. Everything that touches GL, the
 * destructor included, needs the owning context current.
 */
#include "engine/gl/GlMeshCache.h"

#include <cstring>

namespace engine {
namespace {

// Bake's output order, the attribute offsets in Rebuild and the upload span in Merged all depend
// on this layout, so change them together.
constexpr int kMergedFloats = 10;  // position, normal, colour

// The reset to zero matters: Single and Merged take a zero vao to mean that there is no copy yet.
void Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh();
}

// A vertex without a normal gets straight up, so attribute 1 has a value for each vertex.
Vec3 NormalOf(const Mesh& m, std::size_t i) { return i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0); }

// Expects an empty `g`, whose names it overwrites. The vertex array is bound first because it
// records the index buffer binding. It and the vertex buffer stay bound for the Attribute calls
// that follow.
void MakeBuffers(GpuMesh& g, const std::vector<float>& vertices, GLenum usage, const std::vector<uint32_t>& indices) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    g.indexCount = GLsizei(indices.size());
}

// Stride and offset count floats: (1, 3, 10, 3) means a stride of 40 bytes and an offset of 12.
// The attribute is tied to the vertex buffer bound at this moment.
void Attribute(GLuint index, int components, int stride, int offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                          reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
}

// The mesh's vertices placed by `d`, the way the mesh vertex shader places an instance's
// (normals through the cofactor matrix, flipped for a mirroring transform).
void Bake(const Mesh& mesh, const DrawInstance& d, float* out) {
    // The instance stores rows, while the cofactors are cross products of columns, so the columns
    // are gathered first.
    const Vec3 c0(d.row0.x, d.row1.x, d.row2.x), c1(d.row0.y, d.row1.y, d.row2.y), c2(d.row0.z, d.row1.z, d.row2.z);
    const float det = glm::dot(c0, glm::cross(c1, c2));
    // Mirroring in x gives det = -1. The bare cofactors would leave the normal (1, 0, 0) as it is
    // and turn (0, 1, 0) upside down; with the flip they become (-1, 0, 0) and (0, 1, 0). A flat
    // transform (det 0) yields zero normals. Lengths are not restored to 1 here.
    const float flip = det > 0.0f ? 1.0f : det < 0.0f ? -1.0f : 0.0f;
    const Vec3 n0 = glm::cross(c1, c2) * flip, n1 = glm::cross(c2, c0) * flip, n2 = glm::cross(c0, c1) * flip;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i, out += kMergedFloats) {
        const Vec4 p(mesh.positions[i], 1.0f);
        const Vec3 n = NormalOf(mesh, i);
        const Vec3 wn = n0 * n.x + n1 * n.y + n2 * n.z;
        const float v[kMergedFloats] = {glm::dot(d.row0, p), glm::dot(d.row1, p), glm::dot(d.row2, p), wn.x, wn.y, wn.z,
                                        d.color.x, d.color.y, d.color.z, d.color.w};
        std::memcpy(out, v, sizeof v);
    }
}

// Compares bytes, so 0 and -0 count as different. That costs an extra bake, never a missed change.
bool SameInstance(const DrawInstance& a, const DrawInstance& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [k, m] : singles_) Free(m.gpu);
    for (auto& [k, m] : merged_) Free(m.gpu);
}

// Builds the copy on first use and then returns it as it is: only the mesh's identity is checked,
// so edits made to its vertices in place are not picked up. The reference survives later
// insertions, since unordered_map does not move its elements, but not the entry's removal in
// EndFrame.
const GpuMesh& GlMeshCache::Single(const MeshPtr& m) {
    MeshCopy& s = singles_[m.get()];
    if (s.gpu.vao && s.source.lock() != m) Free(s.gpu);  // a new mesh at a freed one's address
    if (!s.gpu.vao) {
        // Skin data is used only when there is one entry per vertex. It widens the vertex from 6
        // floats to 8.
        const bool skinned = m->skin.size() == m->positions.size();
        const int stride = skinned ? 8 : 6;
        std::vector<float> v;
        v.reserve(m->positions.size() * std::size_t(stride));
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            Vec3 p = m->positions[i], n = NormalOf(*m, i);
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
            if (skinned) v.insert(v.end(), {m->skin[i].x, m->skin[i].y});
        }
        MakeBuffers(s.gpu, v, GL_STATIC_DRAW, m->indices);
        Attribute(0, 3, stride, 0);
        Attribute(1, 3, stride, 3);
        if (skinned) Attribute(kSkin, 2, stride, 6);
        // Rows and colour advance once per instance instead of once per vertex. The divisor is
        // stored in the vertex array, so setting it once is enough.
        for (GLuint a = kRow0; a <= kColor; ++a) glVertexAttribDivisor(a, 1);
        // Unbound so that a later index buffer binding cannot alter this vertex array.
        glBindVertexArray(0);
        s.source = m;
    }
    return s.gpu;
}

void GlMeshCache::Rebuild(MergedCopy& m, const MeshPtr* meshes, const DrawInstance* instances, uint32_t count) {
    Free(m.gpu);
    m.keys.clear();
    m.sources.clear();
    m.firstVertex.clear();
    std::vector<uint32_t> idx;
    uint32_t vertices = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Mesh& mesh = *meshes[i];
        m.firstVertex.push_back(vertices);
        // Indices are shifted to the mesh's place in the joint array: after a mesh of 4 vertices,
        // index 2 of the next one becomes 6.
        for (uint32_t k : mesh.indices) idx.push_back(vertices + k);
        vertices += uint32_t(mesh.positions.size());
        m.keys.push_back(&mesh);
        m.sources.push_back(meshes[i]);
    }
    // The extra end entry lets Merged read firstVertex[hi] even when the last mesh changed and hi
    // equals count.
    m.firstVertex.push_back(vertices);
    m.vertices.resize(std::size_t(vertices) * kMergedFloats);
    for (uint32_t i = 0; i < count; ++i)
        Bake(*meshes[i], instances[i], &m.vertices[std::size_t(m.firstVertex[i]) * kMergedFloats]);
    // Kept for Merged to compare with the next draw's instances.
    m.instances.assign(instances, instances + count);
    MakeBuffers(m.gpu, m.vertices, GL_DYNAMIC_DRAW, idx);
    Attribute(0, 3, kMergedFloats, 0);
    Attribute(1, 3, kMergedFloats, 3);
    // Colour is per vertex here and has no divisor, unlike in Single.
    Attribute(kColor, 4, kMergedFloats, 6);
    glBindVertexArray(0);
}

const GpuMesh& GlMeshCache::Merged(const MeshPtr* meshes, const DrawInstance* instances, uint32_t count) {
    // The hash depends on the order of the meshes and only picks the entry. The full comparison
    // below decides whether it fits, so a collision leads to a rebuild and not to wrong geometry.
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < count; ++i) {
        h ^= reinterpret_cast<uintptr_t>(meshes[i].get());
        h *= 1099511628211ull;
    }
    MergedCopy& m = merged_[h];
    m.lastFrame = frame_;
    bool same = m.gpu.vao && m.keys.size() == count;
    // The address alone is not enough, as a new mesh may sit where a freed one was; the weak
    // pointer tells them apart.
    for (uint32_t i = 0; same && i < count; ++i) same = m.keys[i] == meshes[i].get() && m.sources[i].lock() == meshes[i];
    if (!same) {
        Rebuild(m, meshes, instances, count);
        return m.gpu;
    }
    // The same meshes: bake again those whose instance changed, upload the span they cover.
    uint32_t lo = count, hi = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (SameInstance(m.instances[i], instances[i])) continue;
        m.instances[i] = instances[i];
        Bake(*meshes[i], instances[i], &m.vertices[std::size_t(m.firstVertex[i]) * kMergedFloats]);
        lo = std::min(lo, i);
        hi = i + 1;
    }
    // With no change lo stays at count and hi at 0, so nothing is uploaded. If meshes 1 and 3 of
    // five changed, each with 4 vertices, lo = 1 and hi = 4: floats 40 to 160 go up, with the
    // unchanged mesh 2 between them, in one call.
    if (lo < hi) {
        std::size_t from = std::size_t(m.firstVertex[lo]) * kMergedFloats, to = std::size_t(m.firstVertex[hi]) * kMergedFloats;
        glBindBuffer(GL_ARRAY_BUFFER, m.gpu.vbo);
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(from * sizeof(float)), GLsizeiptr((to - from) * sizeof(float)),
                        &m.vertices[from]);
    }
    return m.gpu;
}

void GlMeshCache::EndFrame() {
    for (auto it = merged_.begin(); it != merged_.end();) {
        // A set last drawn in frame 10 is still kept at the end of frame 12 and freed at the end
        // of 13. Adding on the left avoids the unsigned wrap that frame_ - 2 would have in the
        // first frame.
        if (it->second.lastFrame + 2 < frame_) {
            Free(it->second.gpu);
            it = merged_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame_ % 30 != 0) return;
    for (auto it = singles_.begin(); it != singles_.end();) {
        // The weak pointer does not keep the mesh alive, so expiry means that its last owner has
        // let go.
        if (it->second.source.expired()) {
            Free(it->second.gpu);
            it = singles_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
