#include "engine/fracture/MeshFracture.h"

#include "engine/fracture/MeshCutter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <string>

namespace engine {

void MeshFracture::Describe(TypeBuilder<MeshFracture>& t) {
    t.Field("fragmentCount", &MeshFracture::fragmentCount).Field("seed", &MeshFracture::seed);
}

bool MeshFracture::CheckFields(LoadContext& ctx) const {
    return CheckField(ctx, fragmentCount >= 1 && fragmentCount <= kMaxFragments, "fragmentCount",
                      "must be from 1 to " + std::to_string(kMaxFragments) + ", got " + std::to_string(fragmentCount));
}

std::vector<ObjectHandle> MeshFracture::Fracture() {
    std::vector<ObjectHandle> made;
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    MeshPtr mesh = renderer ? renderer->DrawMesh() : nullptr;
    if (!mesh) {
        last_ = made;
        return made;
    }
    // Fragments live beside the intact object, so its local scale goes into their meshes and
    // its local rotation onto their transforms.
    const Transform& t = transform();
    Vec3 position = t.localPosition();
    Quat rotation = t.localRotation();
    auto pieces = MeshCutter::Cut(*mesh, t.localScale(), fragmentCount, static_cast<uint32_t>(seed));
    Object* parent = object().parent();
    const std::string base = object().name() + " fragment ";
    MaterialPtr material = renderer->sharedMaterial();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        Object& fragment = world().CreateObject(base + std::to_string(i), parent);
        fragment.transform().SetLocalPose(position + rotation * piece.centroid, rotation);
        auto& r = fragment.AddComponent<MeshRenderer>();
        r.color = renderer->color;
        r.shader = renderer->shader;
        r.smoothness = renderer->smoothness;
        r.visible = renderer->visible;
        r.SetMesh(MeshCutter::ToMesh(piece, piece.centroid, mesh->name + " fragment"));
        r.SetSharedMaterial(material);
        for (const auto& [property, color] : renderer->propertyBlock()) r.SetPropertyColor(property, color);
        made.emplace_back(fragment);
    }
    last_ = made;
    return made;
}

}  // namespace engine
