/*
 * Turns a mesh and its blend shape weights into the mesh to draw, in two cached steps. ShapedBase
 * appends the authored shapes to the mesh, and DrawMesh adds the weighted deltas to a copy of that
 * result. A dirty flag links the two: a new base mesh or a weight changed through
 * SetBlendShapeWeight raises it, and the next rebuild in DrawMesh clears it.
 */
#include "engine/render/SkinnedBody.h"

namespace engine {

void SkinnedBody::Describe(TypeBuilder<SkinnedBody>& t) {
    t.Field("mesh", &SkinnedBody::meshName)
        .Field("color", &SkinnedBody::color)
        .Field("shader", &SkinnedBody::shader)
        .Field("smoothness", &SkinnedBody::smoothness)
        .Field("visible", &SkinnedBody::visible)
        .Field("shapes", &SkinnedBody::shapes)
        .Field("weights", &SkinnedBody::weights);
}

const MeshPtr& SkinnedBody::ShapedBase() {
    ResolveMesh();
    if (!mesh) { shaped_.reset(); shapedFrom_.reset(); return shaped_; }
    // Meshes are compared by pointer, so swapping in another mesh object rebuilds the shapes.
    if (shapedFrom_ == mesh && shaped_) return shaped_;
    shapedFrom_ = mesh;
    dirty_ = true;
    if (shapes.empty()) {
        shaped_ = mesh;
        return shaped_;
    }
    auto m = std::make_shared<Mesh>(*mesh);
    m->coarser.reset();  // a shaped body has no stand-in of its shape
    for (const AuthoredBlendShape& s : shapes) {
        BlendShape b;
        b.name = s.name;
        b.deltas.reserve(m->positions.size());
        // A scale of 1.3 turns x = 0.5 into a delta of 0.15, so full weight moves the vertex to
        // 0.65; a scale of 1 moves nothing.
        for (const Vec3& p : m->positions) b.deltas.push_back(p * (s.scale - Vec3(1.0f)));
        m->blendShapes.push_back(std::move(b));
    }
    shaped_ = std::move(m);
    return shaped_;
}

int SkinnedBody::blendShapeCount() {
    const MeshPtr& base = ShapedBase();
    return base ? static_cast<int>(base->blendShapes.size()) : 0;
}

int SkinnedBody::BlendShapeIndex(const std::string& name) {
    const MeshPtr& base = ShapedBase();
    if (!base) return -1;
    for (std::size_t i = 0; i < base->blendShapes.size(); ++i)
        if (base->blendShapes[i].name == name) return static_cast<int>(i);
    return -1;
}

float SkinnedBody::BlendShapeWeight(int index) const {
    if (index < 0 || index >= static_cast<int>(weights.size())) return 0.0f;
    // Clamped on reading too, because authored weights reach the vector without passing through
    // the setter.
    return math::Clamp(weights[static_cast<std::size_t>(index)], 0.0f, 100.0f);
}

void SkinnedBody::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) return;
    auto i = static_cast<std::size_t>(index);
    // The list may be shorter than the shapes; the gap fills with zeros, which is what missing
    // entries already read as.
    if (weights.size() <= i) weights.resize(i + 1, 0.0f);
    float w = math::Clamp(weight, 0.0f, 100.0f);
    if (weights[i] != w) { weights[i] = w; dirty_ = true; }
}

const MeshPtr& SkinnedBody::DrawMesh() {
    const MeshPtr& base = ShapedBase();
    if (!base) return base;
    bool any = false;
    for (std::size_t i = 0; i < base->blendShapes.size(); ++i)
        if (BlendShapeWeight(static_cast<int>(i)) > 0.0f) any = true;
    // With no shape in effect the base itself is drawn, which spares a copy.
    if (!any) return base;
    if (!dirty_ && deformed_) return deformed_;
    auto m = std::make_shared<Mesh>(*base);
    m->coarser.reset();
    m->blendShapes.clear();
    for (std::size_t s = 0; s < base->blendShapes.size(); ++s) {
        float w = BlendShapeWeight(static_cast<int>(s)) / 100.0f;
        if (w <= 0.0f) continue;
        const auto& d = base->blendShapes[s].deltas;
        // Vertices past the end of a short delta list stay where they are.
        std::size_t n = std::min(d.size(), m->positions.size());
        for (std::size_t v = 0; v < n; ++v) m->positions[v] += d[v] * w;
    }
    m->RecomputeBounds();
    deformed_ = std::move(m);
    dirty_ = false;
    return deformed_;
}

}  // namespace engine
