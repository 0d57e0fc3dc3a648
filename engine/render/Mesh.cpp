/*
 * Refits a mesh's box to its vertex positions.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::RecomputeBounds() {
    if (positions.empty()) { bounds = {}; return; }
    // Seeded from a vertex, since zero bounds would pull in the origin.
    bounds.min = bounds.max = positions[0];
    for (const Vec3& p : positions) bounds.Encapsulate(p);
}

}  // namespace engine
