/*
 * Cuts the mesh an object draws into fragments and spawns them as objects beside it. The work is
 * spread over BakeStep() calls: one sets up a Pending cut, later ones advance the cutter, take its
 * pieces and build one mesh per call, and the last moves the finished Baked result into the slot.
 * Fracture() runs whatever steps remain before creating objects, so baking ahead only moves the
 * cost to an earlier time.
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
    // The count asked for, not the number of fragments; the cutter may return fewer, and the
    // result must still match.
    int count = 0;
    int seed = 0;
    std::vector<Fragment> fragments;
};

struct MeshFracture::Pending {
    std::shared_ptr<Baked> baked;  // its inputs set; fragments filled as the steps go
    MeshCutter::Cutting cutting;
    std::vector<MeshCutter::Piece> pieces;
    bool taken = false;
    // Members initialise in declaration order, so baked must stay declared before cutting, which
    // reads its inputs from it.
    Pending(std::shared_ptr<Baked> b, const Mesh& mesh)
        : baked(std::move(b)), cutting(mesh, baked->scale, baked->count, static_cast<uint32_t>(baked->seed)) {}
};

void MeshFracture::Describe(TypeBuilder<MeshFracture>& t) {
    t.Field("fragmentCount", &MeshFracture::fragmentCount).Field("seed", &MeshFracture::seed).Baked(&MeshFracture::slot_);
}

// An existing slot is kept even if its cut is now stale, because Matching() compares the inputs
// before using it.
void MeshFracture::OnEdited() {
    if (!slot_) slot_ = std::make_shared<Slot>();
}

bool MeshFracture::CheckFields(LoadContext& ctx) const {
    return CheckField(ctx, fragmentCount >= 1 && fragmentCount <= kMaxFragments, "fragmentCount",
                      "must be from 1 to " + std::to_string(kMaxFragments) + ", got " + std::to_string(fragmentCount));
}

// Returns the finished cut only if mesh, local scale, count and seed all equal the current ones;
// null also covers a missing renderer, mesh or slot.
const MeshFracture::Baked* MeshFracture::Matching() {
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    const MeshPtr* mesh = renderer ? &renderer->DrawMesh() : nullptr;
    if (!mesh || !*mesh || !slot_ || !slot_->cut) return nullptr;
    const Baked& b = *slot_->cut;
    return b.source == *mesh && b.scale == transform().localScale() && b.count == fragmentCount && b.seed == seed ? &b
                                                                                                                 : nullptr;
}

bool MeshFracture::baked() { return Matching() != nullptr; }

// True means no work is left, which includes having no mesh to cut, so it does not promise a
// result.
bool MeshFracture::BakeStep() {
    if (Matching()) return true;
    MeshRenderer* renderer = GetComponent<MeshRenderer>();
    const MeshPtr* mesh = renderer ? &renderer->DrawMesh() : nullptr;
    if (!mesh || !*mesh) return true;
    if (!slot_) slot_ = std::make_shared<Slot>();  // made by code, not by a file: a slot of its own
    Slot& slot = *slot_;
    const Baked* inputs = slot.pending ? slot.pending->baked.get() : nullptr;
    // Inputs that changed midway discard the partial cut and start over.
    if (!inputs || inputs->source != *mesh || inputs->scale != transform().localScale() || inputs->count != fragmentCount ||
        inputs->seed != seed) {
        auto baked = std::make_shared<Baked>();
        baked->source = *mesh;
        baked->scale = transform().localScale();
        baked->count = fragmentCount;
        baked->seed = seed;
        slot.pending = std::make_shared<Pending>(std::move(baked), **mesh);
        return false;
    }
    Pending& p = *slot.pending;
    if (!p.cutting.done()) {
        p.cutting.Step();
        return false;
    }
    if (!p.taken) {
        p.pieces = p.cutting.Take();
        p.taken = true;
        p.baked->fragments.reserve(p.pieces.size());
        // With no pieces, control falls through and stores an empty result; returning here would
        // make the next call index an empty vector.
        if (!p.pieces.empty()) return false;
    } else {
        // The number of fragments built is also the index of the next piece. With 3 pieces, calls
        // build 0, 1 and 2, and the third goes on to publish.
        const MeshCutter::Piece& piece = p.pieces[p.baked->fragments.size()];
        p.baked->fragments.push_back({piece.centroid, MeshCutter::ToMesh(piece, piece.centroid, p.baked->source->name + " fragment")});
        if (p.baked->fragments.size() < p.pieces.size()) return false;
    }
    slot.cut = std::move(p.baked);
    // Destroys what p refers to, so it must follow the move.
    slot.pending.reset();
    return true;
}

const MeshFracture::Baked* MeshFracture::Current() {
    while (!BakeStep()) {
    }
    return Matching();
}

void MeshFracture::Bake() { Current(); }

// Leaves the intact object as it is; each call makes a new set of fragments. Without a cut, last_
// is emptied too.
std::vector<ObjectHandle> MeshFracture::Fracture() {
    std::vector<ObjectHandle> made;
    const Baked* baked = Current();
    if (!baked) {
        last_ = made;
        return made;
    }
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
        // The centroid already includes the scale, so it is only rotated and offset: position
        // (10,0,0), centroid (1,0,0) and a half turn about Y give (9,0,0).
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
