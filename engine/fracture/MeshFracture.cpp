/*
 * Splits an object's drawn mesh into separate fragment objects. Bake and Fracture both go through
 * Current, which keeps the last cut in baked_ and cuts again only when the mesh, local scale,
 * fragment count or seed differs. Fracture then creates one object per cached piece and records
 * the handles in last_. Calling Bake first moves the cutting cost ahead of Fracture, provided
 * those inputs stay the same.
 */
#include "engine/fracture/MeshFracture.h"

#include "engine/fracture/MeshCutter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"

#include <string>

namespace engine {

struct MeshFracture::Baked {
    struct Fragment {
        Vec3 centroid;  // in the fractured object's local space, scaled
        MeshPtr mesh;   // centred on the centroid
    };
    MeshPtr source;
    Vec3 scale{1.0f};
    // The requested count, not fragments.size(): the cutter may return fewer pieces, and comparing
    // against that size would force a new cut on every call.
    int count = 0;
    int seed = 0;
    std::vector<Fragment> fragments;
};

void MeshFracture::Describe(TypeBuilder<MeshFracture>& t) {
    t.Field("fragmentCount", &MeshFracture::fragmentCount).Field("seed", &MeshFracture::seed).Baked(&MeshFracture::baked_);
}

bool MeshFracture::CheckFields(LoadContext& ctx) const {
    return CheckField(ctx, fragmentCount >= 1 && fragmentCount <= kMaxFragments, "fragmentCount",
                      "must be from 1 to " + std::to_string(kMaxFragments) + ", got " + std::to_string(fragmentCount));
}

// Returns null when there is no renderer or no mesh; otherwise the result is owned by baked_, so
// callers must not delete it.
const MeshFracture::Baked* MeshFracture::Current() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    const MeshPtr* mesh = renderer ? &renderer->DrawMesh() : nullptr;
    if (!mesh || !*mesh) return nullptr;
    const Vec3 scale = transform().localScale();
    if (baked_ && baked_->source == *mesh && baked_->scale == scale && baked_->count == fragmentCount &&
        baked_->seed == seed)
        return baked_.get();
    auto baked = std::make_shared<Baked>();
    baked->source = *mesh;
    baked->scale = scale;
    baked->count = fragmentCount;
    baked->seed = seed;
    // A negative seed wraps to unsigned, so -1 is passed as 4294967295.
    auto pieces = MeshCutter::Cut(**mesh, scale, fragmentCount, static_cast<uint32_t>(seed));
    baked->fragments.reserve(pieces.size());
    const std::string name = (*mesh)->name + " fragment";
    for (const auto& piece : pieces) baked->fragments.push_back({piece.centroid, MeshCutter::ToMesh(piece, piece.centroid, name)});
    baked_ = std::move(baked);
    return baked_.get();
}

void MeshFracture::Bake() { Current(); }

std::vector<ObjectHandle> MeshFracture::Fracture() {
    std::vector<ObjectHandle> made;
    const Baked* baked = Current();
    if (!baked) {
        // Clears the handles of an earlier fracture, so last_ matches the empty result.
        last_ = made;
        return made;
    }
    // Not null here, since Current returns null without a renderer.
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    // Fragments live beside the intact object, so its local scale is in their meshes and its
    // local rotation goes onto their transforms.
    const Transform& t = transform();
    Vec3 position = t.localPosition();
    Quat rotation = t.localRotation();
    Object* parent = object().parent();
    const std::string base = object().name() + " fragment ";
    MaterialPtr material = renderer->sharedMaterial();
    made.reserve(baked->fragments.size());
    for (std::size_t i = 0; i < baked->fragments.size(); ++i) {
        const auto& piece = baked->fragments[i];
        Object& fragment = world().CreateObject(base + std::to_string(i), parent);
        // The centroid is rotated before the offset: with position (10,0,0), a 90 degree turn
        // about z and centroid (0,1,0), the fragment lands at (9,0,0).
        fragment.transform().SetLocalPose(position + rotation * piece.centroid, rotation);
        auto& r = fragment.AddComponent<MeshRenderer>();
        r.color = renderer->color;
        r.shader = renderer->shader;
        r.smoothness = renderer->smoothness;
        r.visible = renderer->visible;
        r.SetMesh(piece.mesh);
        r.SetSharedMaterial(material);
        for (const auto& [property, color] : renderer->propertyBlock()) r.SetPropertyColor(property, color);
        made.emplace_back(fragment);
    }
    last_ = made;
    return made;
}

}  // namespace engine
