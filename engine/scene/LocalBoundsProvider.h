// What a component can tell about the extent of its object: an axis-aligned box in the
// object's local space (before the object's scale), for lower modules that need an object's
// size without knowing what gives it one.
//
// Model: a component that knows its object's shape (the mesh renderer, for its draw mesh)
// also derives from LocalBoundsProvider; Object::GetComponent<LocalBoundsProvider>() finds
// the first such component. LocalBounds() answers for the current state (it may resolve the
// mesh first) and is empty when there is nothing to measure (no mesh, or a mesh without
// vertices).
//
// Not here: world-space bounds, children's bounds, bounds kept up to date by change.
#pragma once

#include "engine/math/Math.h"

#include <optional>

namespace engine {

struct LocalBox {
    Vec3 center{0.0f};
    Vec3 size{0.0f};  // full edge lengths
};

class LocalBoundsProvider {
public:
    virtual std::optional<LocalBox> LocalBounds() = 0;

protected:
    LocalBoundsProvider() = default;
    LocalBoundsProvider(const LocalBoundsProvider&) = default;
    LocalBoundsProvider& operator=(const LocalBoundsProvider&) = default;
    ~LocalBoundsProvider() = default;
};

}  // namespace engine
