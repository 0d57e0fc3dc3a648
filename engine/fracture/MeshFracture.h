// Breaking an object's mesh into fragment objects.
//
// Model: a MeshFracture sits on an object with a MeshRenderer. Fracture() creates one object
// per fragment of the renderer's mesh (MeshCutter: `fragmentCount` convex plane-cut pieces
// laid out by `seed`, cut faces with their own flat normals), in place: each is a sibling of
// the fractured object (a child of its parent), at local scale (1, 1, 1) with the fractured
// object's local rotation and its origin at the fragment's centre of volume, with its own
// mesh (the object's scale baked in) and its own MeshRenderer drawing the same shared
// material, shader, colour overrides and visibility. Together the fragments cover exactly
// what the intact mesh covered. Fracture() returns the new fragments (also kept as
// lastFragments()); every call fractures the intact mesh, never earlier fragments.
// The cut itself depends only on the mesh, the object's local scale, the count and the seed,
// so it is baked: Bake() cuts when content is loaded (OnEdited) and keeps the pieces, copies
// of a template share them, and Fracture() only builds objects from them. A bake whose mesh,
// scale, count or seed no longer match is cut again (in Bake or Fracture), so the same
// settings always give the same fragments. Fragment meshes are shared by every copy.
// The fracture changes nothing else: the intact renderer stays as it is, fragments get no
// colliders or bodies, and earlier fragments are left alone; the caller decides all of that.
//
// Authored fields: "fragmentCount" (1..256), "seed".
//
// Not here: fracturing skinned or blend-shaped meshes in their deformed pose, fracturing at
// a contact point.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class MeshFracture final : public Component {
public:
    int fragmentCount = 12;
    int seed = 0;

    static constexpr int kMaxFragments = 256;  // what MeshCutter cuts at most

    static void Describe(TypeBuilder<MeshFracture>& t);
    void OnEdited() override { Bake(); }
    // fragmentCount within 1..kMaxFragments.
    bool CheckFields(LoadContext& ctx) const;

    // Cuts the renderer's mesh now unless the baked pieces already are its cut with the
    // current scale, count and seed. A component that gives the renderer its mesh at edit
    // time calls this after doing so. Does nothing without a renderer or mesh.
    void Bake();
    // Creates the fragments; empty without a renderer or mesh.
    std::vector<ObjectHandle> Fracture();
    const std::vector<ObjectHandle>& lastFragments() const { return last_; }

private:
    struct Baked;  // the pieces of one mesh, scale, count and seed
    const Baked* Current();
    std::shared_ptr<const Baked> baked_;
    std::vector<ObjectHandle> last_;
};

}  // namespace engine
