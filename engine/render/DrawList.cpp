/*
 * Resets a frame's list, counts the draw calls it will take and packs overlay quads into batches
 * in the order they are added.
 */
#include "engine/render/DrawList.h"

namespace engine {

void DrawList::Clear() {
    hasCamera = false;
    drawSky = false;
    meshes.clear();
    instances.clear();
    batches.clear();
    bodyBatches.clear();  // bodyTexels is sized by the frame builder, which keeps its memory
    water.clear();
    particles.clear();
    textVertices.clear();
    overTextBegin = 0;
    overlayVertices.clear();
    overlayBatches.clear();
}

int DrawList::PlannedDrawCalls() const {
    int n = (hasCamera && drawSky) ? 1 : 0;
    if (hasCamera) {
        n += static_cast<int>(batches.size() + bodyBatches.size() + water.size());
        // With 12 text vertices and overTextBegin 8, the labels cost 2 + 1 = 3 calls.
        n += overTextBegin > 0 ? 2 : 0;  // depth, then colour
        n += textVertices.size() > overTextBegin ? 1 : 0;
        n += particles.empty() ? 0 : 1;
    }
    return n + static_cast<int>(overlayBatches.size());
}

void DrawList::AddOverlayQuad(int image, const Vec2 corners[4], Vec2 uvTL, Vec2 uvBR, const Color& color) {
    uint32_t quad = static_cast<uint32_t>(overlayVertices.size() / 4);
    // Only the last batch may grow, as its quads must stay consecutive: images 3, 3, -1, 3 give
    // three batches of 2, 1 and 1 quads.
    if (overlayBatches.empty() || overlayBatches.back().image != image)
        overlayBatches.push_back(OverlayBatch{image, quad, 0});
    ++overlayBatches.back().quadCount;
    Vec4 c = color.ToVec4();
    // Corners start at the bottom-left, so the first two take v from uvBR.
    overlayVertices.push_back({corners[0], Vec2(uvTL.x, uvBR.y), c});
    overlayVertices.push_back({corners[1], Vec2(uvBR.x, uvBR.y), c});
    overlayVertices.push_back({corners[2], Vec2(uvBR.x, uvTL.y), c});
    overlayVertices.push_back({corners[3], Vec2(uvTL.x, uvTL.y), c});
}

}  // namespace engine
