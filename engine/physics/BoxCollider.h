// A box collider: `size` edge lengths around `center`, in the object's local axes.
//
// Authored fields: "center", "size", "isTrigger". A box whose size is left at zero (the
// default) fits itself when created to the local bounds of the first LocalBoundsProvider on
// the same object (the mesh renderer's mesh: centre and size), or to a unit cube when there
// is none or it has nothing to measure; that is how a box added by code to a mesh object
// gets the mesh's size.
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

    // Sets centre and size to this object's local bounds (a unit cube without any).
    void FitToBounds();
};

}  // namespace engine
