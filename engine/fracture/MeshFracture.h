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
// so it is kept with the baked content: a template loaded from a file and all its copies
// share one cut, made the first time any of them fractures (or calls Bake()), so reading a
// level costs no cut and a level played again (a retry, a reload) cuts nothing. Fracture()
// then only builds objects from the pieces. A cut whose mesh, scale, count or seed no longer
// match is made again, so the same settings always give the same fragments. Fragment meshes
// are shared by every copy.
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
    // Gives a component placed by a file the cut's slot that its copies will share (empty:
    // nothing is cut while content loads).
    void OnEdited() override;
    // fragmentCount within 1..kMaxFragments.
    bool CheckFields(LoadContext& ctx) const;

    // Cuts the renderer's mesh now unless the kept pieces already are its cut with the
    // current scale, count and seed (for a caller that wants the cost now rather than at the
    // first fracture). Does nothing without a renderer or mesh.
    void Bake();
    // One step of the cut (MeshCutter::Cutting: copying the mesh in, merging its faces, one
    // plane cut, or one piece's mesh), for a caller that spreads the cut over frames; true once the kept
    // pieces are the cut with the current settings (or there is nothing to cut). A cut in
    // progress is kept with the pieces' slot, so copies sharing it carry it on.
    bool BakeStep();
    // Whether the kept pieces are the cut of the renderer's mesh with the current settings,
    // so that Fracture() cuts nothing.
    bool baked();
    // Creates the fragments; empty without a renderer or mesh.
    std::vector<ObjectHandle> Fracture();
    const std::vector<ObjectHandle>& lastFragments() const { return last_; }

private:
    struct Baked;  // the pieces of one mesh, scale, count and seed
    // The slot a template shares with its copies; the first of them to need the cut fills it.
    struct Pending;  // a cut being made step by step
    struct Slot {
        std::shared_ptr<const Baked> cut;
        std::shared_ptr<Pending> pending;
    };
    const Baked* Current();
    const Baked* Matching();
    std::shared_ptr<Slot> slot_;
    std::vector<ObjectHandle> last_;
};

}  // namespace engine
