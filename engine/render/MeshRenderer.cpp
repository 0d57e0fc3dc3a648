/*
 * Settles what one renderer shows, filling gaps on demand. The mesh is looked up from its authored
 * name, and the material is built from the authored fields when first asked for. Colours come from
 * the property block before the material. Callers go through DrawMesh() and sharedMaterial()
 * because the stored pointers may still be null.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MergedBody.h"
#include "engine/render/MeshFactory.h"

namespace engine {
namespace {
const std::string kBaseColor = "_BaseColor";
}  // namespace

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::meshName)
        .Field("color", &MeshRenderer::color)
        .Field("shader", &MeshRenderer::shader)
        .Field("smoothness", &MeshRenderer::smoothness)
        .Field("visible", &MeshRenderer::visible);
}

void MeshRenderer::ResolveMesh() {
    // A mesh already set wins over the authored name, so repeated calls are cheap and keep it.
    if (!mesh && !meshName.empty()) mesh = MeshFactory::Builtin(meshName);
}

void MeshRenderer::OnEdited() { ResolveMesh(); }

void MeshRenderer::OnCreate() { ResolveMesh(); }

void MeshRenderer::OnDestroy() {
    if (body_) body_->PartGone();
    body_ = nullptr;
}

const MeshPtr& MeshRenderer::DrawMesh() {
    ResolveMesh();
    return mesh;
}

std::optional<LocalBox> MeshRenderer::LocalBounds() {
    const MeshPtr& m = DrawMesh();
    if (!m || m->positions.empty()) return std::nullopt;
    return LocalBox{m->bounds.center(), m->bounds.size()};
}

const MaterialPtr& MeshRenderer::sharedMaterial() {
    // Authored values are copied only when no material is held, so one given to
    // SetSharedMaterial() keeps its own.
    if (!shared_) {
        shared_ = std::make_shared<Material>();
        shared_->shading = shader;
        shared_->color = color;
        shared_->smoothness = smoothness;
    }
    return shared_;
}

Material& MeshRenderer::material() {
    ++changes_;
    if (!instanced_) {
        // The copy replaces shared_, so sharedMaterial() and EffectiveColor() see this instance
        // too.
        shared_ = std::make_shared<Material>(*sharedMaterial());
        instanced_ = true;
    }
    return *shared_;
}

Color MeshRenderer::EffectiveColor(const std::string& property) {
    if (property.empty()) return EffectiveColor();
    auto it = block_.find(property);
    return it != block_.end() ? it->second : sharedMaterial()->GetColor(property);
}

Color MeshRenderer::EffectiveColor() {
    // Read for every renderer every frame: most have no block at all.
    if (!block_.empty())
        if (auto it = block_.find(kBaseColor); it != block_.end()) return it->second;
    return sharedMaterial()->color;
}

}  // namespace engine
