// Breaking an object's mesh into fragment objects.
//
// Model: a MeshFracture sits on an object with a MeshRenderer. Fracture() cuts the renderer's
// mesh now (MeshCutter: `fragmentCount` convex plane-cut pieces laid out by `seed`, cut faces
// with their own flat normals) and creates one object per fragment, in place: each is a
// sibling of the fractured object (a child of its parent), at local scale (1, 1, 1) with the
// fractured object's local rotation and its origin at the fragment's centre of volume, with
// its own mesh (the object's scale baked in) and its own MeshRenderer drawing the same shared
// material, shader, colour overrides and visibility. Together the fragments cover exactly
// what the intact mesh covered. Fracture() returns the new fragments (also kept as
// lastFragments()); every call cuts the original mesh afresh, never earlier fragments, and
// the same settings give the same fragments.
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
#include <vector>

namespace engine {

class MeshFracture : public Component {
public:
    int fragmentCount = 12;
    int seed = 0;

    static constexpr int kMaxFragments = 256;  // what MeshCutter cuts at most

    static void Describe(TypeBuilder<MeshFracture>& t);
    // fragmentCount within 1..kMaxFragments.
    bool CheckFields(LoadContext& ctx) const;

    // Creates the fragments; empty without a renderer or mesh.
    std::vector<ObjectHandle> Fracture();
    const std::vector<ObjectHandle>& lastFragments() const { return last_; }

private:
    std::vector<ObjectHandle> last_;
};

}  // namespace engine
