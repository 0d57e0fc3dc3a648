// One frame's worth of drawing, as plain data: what the backends consume.
//
// Model: FrameBuilder fills the world part from the scene (camera, lighting, mesh batches,
// water, particles, text in the scene) and the overlay builder (engine/ui) appends overlay
// quads; a RenderBackend draws it all in this order: sky (or clear colour), merged bodies,
// opaque batches, water, the labels among the world (their depth, then their colour),
// transparent batches, particles, the labels drawn over the others, overlays.
// A mesh batch is one draw call: either one mesh drawn for many instances, or several
// distinct meshes merged into one draw with one instance each (`merged`), so the number of
// draws depends on how many kinds of things there are, not how many. Instances carry their
// own model matrix and colour, laid out exactly as the GL backend uploads them.
// Overlay quads are in screen pixels, origin bottom-left; each overlay batch is one draw of
// consecutive quads sharing a picture texture (-1 = the shared signed-distance atlas).
//
// Not here: how anything is drawn (backends), GPU resources.
#pragma once

#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace engine {

// Model matrix as its first three rows (the last is 0 0 0 1) and the instance's colour, whose
// alpha in an opaque batch is the surface's smoothness instead (opaque surfaces of every
// smoothness draw together).
struct DrawInstance {
    Vec4 row0, row1, row2;
    Vec4 color;
    static DrawInstance From(const Mat4& m, const Color& c) {
        return {Vec4(m[0][0], m[1][0], m[2][0], m[3][0]), Vec4(m[0][1], m[1][1], m[2][1], m[3][1]),
                Vec4(m[0][2], m[1][2], m[2][2], m[3][2]), c.ToVec4()};
    }
    Vec3 position() const { return {row0.w, row1.w, row2.w}; }
};

struct MeshBatch {
    Shading shading = Shading::lit;  // lit or unlit (water has draws of its own)
    bool transparent = false;
    bool merged = false;        // meshes[firstMesh..] each drawn once, in one call
    float smoothness = -1.0f;   // transparent batches; -1: per instance (opaque)
    uint32_t firstMesh = 0, meshCount = 0;
    uint32_t firstInstance = 0, instanceCount = 0;
};

// Merged bodies (MergedBody) drawn with one mesh: `bodyCount` bodies from row `firstBody` of
// DrawList::bodyTexels, one instance each. The mesh's vertices sit in their bones' spaces
// (Mesh::skin: bone, part); a body's row holds each bone's model matrix as three rows
// (texels 3b .. 3b + 2) and each part's colour from texel kBodyPaletteTexel (its alpha: the
// part's smoothness, as for opaque instances).
struct BodyBatch {
    MeshPtr mesh;
    Shading shading = Shading::lit;
    uint32_t firstBody = 0, bodyCount = 0;
};
inline constexpr uint32_t kBodyRowTexels = 128, kBodyPaletteTexel = 48;

struct WaterDraw {
    MeshPtr mesh;
    DrawInstance instance;
    Vec4 shallow, deep, horizon;
    float deepDistance, horizonDistance, waveHeight, waveScale, waveSpeed;
};

struct ParticleDraw {
    Vec4 positionSize;  // world position, edge length
    Vec4 color;
    Vec4 shape;         // rotation (radians), roundness, 0, 0
};

struct TextVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
};

struct OverlayVertex {
    Vec2 position;  // pixels, origin bottom-left
    Vec2 uv;
    Vec4 color;
};

struct OverlayBatch {
    int image = -1;  // -1: signed-distance atlas; else PictureLibrary::images() index
    uint32_t firstQuad = 0, quadCount = 0;
};

struct FrameLighting {
    Vec3 lightDirection{0.3f, -0.8f, 0.5f};  // the way light travels, unit length
    Vec3 lightColor{1.0f};
    Vec3 ambientSky{0.5f}, ambientGround{0.3f};
    Vec3 skyTop{0.3f, 0.55f, 0.9f}, skyHorizon{0.8f, 0.9f, 1.0f}, skyBottom{0.5f, 0.7f, 0.85f};
    bool fog = false;
    Vec3 fogColor{0.8f, 0.9f, 1.0f};
    float fogStart = 50.0f, fogEnd = 200.0f;
};

struct DrawList {
    int width = 1, height = 1;
    float time = 0.0f;  // seconds of game time, for animated surfaces
    bool hasCamera = false;
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 cameraPosition{0.0f}, cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    bool drawSky = false;
    Color clearColor{0, 0, 0, 1};
    FrameLighting lighting;

    std::vector<MeshPtr> meshes;
    std::vector<DrawInstance> instances;
    std::vector<MeshBatch> batches;  // opaque ones first
    std::vector<BodyBatch> bodyBatches;  // opaque, drawn before the batches
    std::vector<Vec4> bodyTexels;        // kBodyRowTexels per body (texels no bone or part uses are left as they were)
    std::vector<WaterDraw> water;
    std::vector<ParticleDraw> particles;  // far to near
    std::vector<TextVertex> textVertices; // four per glyph: bottom-left, bottom-right, top-right, top-left
    // textVertices[0, overTextBegin) are the labels drawn among the world (they hide what is
    // behind them, translucent surfaces included); the rest are drawn over the other labels,
    // after the translucent surfaces and particles, hiding nothing.
    std::size_t overTextBegin = 0;
    std::vector<OverlayVertex> overlayVertices;  // four per quad, same corner order
    std::vector<OverlayBatch> overlayBatches;

    void Clear();
    // The draw calls a backend issues for this list.
    int PlannedDrawCalls() const;
    // Appends one overlay quad (corners bottom-left, bottom-right, top-right, top-left; uv of
    // the top-left and bottom-right), joining the last batch when it uses the same image.
    void AddOverlayQuad(int image, const Vec2 corners[4], Vec2 uvTopLeft, Vec2 uvBottomRight, const Color& color);
};

}  // namespace engine
