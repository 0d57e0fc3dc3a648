// A box collider: `size` edge lengths around `center`, in the object's local axes.
//
// Authored fields: "center", "size", "isTrigger". A box whose size is left at zero (the
// default) fits itself when created to the mesh bounds of the MeshRenderer on the same
// object (centre and size), or to a unit cube when there is none; that is how a box added
// by code to a mesh object gets the mesh's size.
//
// Not here: see Collider.h.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size{0.0f};

    static void Describe(TypeBuilder<BoxCollider>& t);
    void OnCreate() override;
    ColliderShape shape() const override;

    // Sets centre and size to the bounds of this object's mesh (unit cube without one).
    void FitToMesh();
};

}  // namespace engine
