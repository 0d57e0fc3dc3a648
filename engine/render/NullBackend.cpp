/*
 * Tallies a draw list's batches into fresh stats and stores them as the last frame's result.
 */
#include "engine/render/NullBackend.h"

#include "engine/render/DrawList.h"

namespace engine {

void NullBackend::Render(const DrawList& list) {
    RenderStats s;
    s.drawCalls = list.PlannedDrawCalls();
    for (const MeshBatch& b : list.batches) {
        s.instances += static_cast<int>(b.instanceCount);
        for (uint32_t m = 0; m < b.meshCount; ++m) {
            int tris = static_cast<int>(list.meshes[b.firstMesh + m]->triangleCount());
            // Merged batches count each mesh once: with 3 instances, a 12-triangle mesh adds 36
            // unmerged but 12 merged.
            s.triangles += b.merged ? tris : tris * static_cast<int>(b.instanceCount);
        }
    }
    for (const BodyBatch& b : list.bodyBatches) {
        s.instances += static_cast<int>(b.bodyCount);
        s.triangles += static_cast<int>(b.mesh->triangleCount() * b.bodyCount);
    }
    last_ = s;
    ++frames_;
}

}  // namespace engine
