// Builds the scene part of a frame's DrawList.
//
// Model: every frame the builder reads the scene as it stands after the frame's updates:
// the main camera (as Camera::Main picks it), the first enabled DirectionalLight and
// Atmosphere, every active and enabled MeshRenderer (and SkinnedBody) with a mesh and
// `visible` set, every ParticleEffect's live particles and every TextLabel, all found through
// the world's per-type index. Renderers are grouped by what a draw
// call cannot vary: the mesh, the shading model, the smoothness and whether the colour is
// transparent (alpha below 1; the smoothness splits transparent groups only, opaque instances
// carry it in their colour's alpha). A mesh used by two or more renderers in a group is drawn
// instanced; the meshes used once (fragments, unique decks) of the same shading are merged
// into one draw. Colours (the property block's "_BaseColor" first, else the material's main
// colour) travel per instance, so colour never splits a batch. Renderers whose material uses
// the water shading become water draws. Transparent instances, particles and text are
// ordered far to near. Text comes in two runs (TextLabel.h): the labels of layer 0 or below
// that no higher label covers, far to near, then the others by layer, far to near within
// one; a label is sized by the screen where it asks to be and faded where it lies under a
// label of a higher layer on screen (the overlap of their projected rectangles). A label
// drawn as it stands in the world uses its kept quads (TextLabel::Quads).
// A mesh with coarser stand-ins (the built-in sphere, capsule and cylinder) draws the
// coarsest whose bounding sphere is smaller on screen than the mesh before it allows.
// Every enabled MergedBody draws its parts as one instance (the renderers it took are
// skipped): the level of detail its radius on screen asks for, nothing when its bounding
// sphere is outside the view; bodies drawing the same mesh are one batch.
// Opaque batches and the instances in each are ordered near to far (a merged draw by its
// nearest mesh, its meshes kept in scene order), so that hidden pixels are not shaded.
// A frame is built in named steps: collect (from the world's per-type index), view, bodies,
// meshes, batch, particles, text.
// Without a camera only the clear colour (and later the overlays) is drawn.
// The builder keeps its scratch memory between frames; use one per render loop.
//
// Not here: overlays (engine/ui OverlayBuilder), culling, drawing (backends).
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/TextLayout.h"

#include <cstdint>
#include <vector>

namespace engine {

class Atmosphere;
class Camera;
class DirectionalLight;
class MergedBody;
class MeshRenderer;
class ParticleEffect;
class TextLabel;
class World;
struct Mesh;

class FrameBuilder {
public:
    // Clears `out` and fills it from `world` for a target of width x height pixels.
    void Build(World& world, int width, int height, DrawList& out);

private:
    // The steps of a frame, in order. Each reads what the ones before it left in the members
    // and appends to `out`.
    // Finds the camera, sun, atmosphere, renderers, effects and labels of the frame.
    void Collect(World& world);
    // The camera's matrices and position; false without a camera (only the clear is drawn).
    bool SetUpView(DrawList& out);
    // Merged bodies: one row of out.bodyTexels each, grouped by the mesh they draw.
    void AddBodies(DrawList& out);
    // One entry per drawn renderer (draw state, mesh, instance); water surfaces go straight
    // to out.water.
    void CollectMeshes(DrawList& out);
    // Entries grouped into draw calls: instanced runs of a shared mesh, merged single meshes.
    void Batch(DrawList& out);
    void AddParticles(DrawList& out);
    void AddText(DrawList& out);

    // Distance along the view, for far-to-near sorts (NaN reads as 0).
    float DepthOf(const Vec3& p) const;
    // The mesh to draw for `mesh` at `model`: its coarser stand-in where it is that small.
    const MeshPtr& LevelOfDetail(const MeshPtr& mesh, const Mat4& model) const;

    // What the scene holds this frame.
    struct SceneParts {
        Camera* mainCamera = nullptr;
        DirectionalLight* sun = nullptr;
        Atmosphere* atmosphere = nullptr;
        std::vector<MeshRenderer*> renderers;
        std::vector<MergedBody*> bodies;
        std::vector<ParticleEffect*> effects;
        std::vector<TextLabel*> labels;
    };
    SceneParts parts_;
    Vec3 cameraPosition_{0.0f}, cameraForward_{0, 0, 1};
    float pixelsPerUnit_ = 1.0f;  // on-screen pixels of one world unit at distance 1
    Vec4 frustum_[6];             // the view's planes, inside where dot(xyz, p) + w >= 0, unit xyz

    struct Body {
        MergedBody* body;
        const Mesh* mesh;
        const MeshPtr* meshPtr;
        float depth;
    };
    std::vector<Body> drawnBodies_;

    struct Entry {
        MeshPtr mesh;
        DrawInstance instance;
        Shading shading;
        bool transparent;
        float smoothness;
        float depth;  // distance along the camera's forward
    };
    std::vector<Entry> entries_;
    std::vector<uint32_t> order_;  // entries sorted by draw state, mesh, position
    // One draw: `count` entries listed in members_ from `begin`; `first` is its first entry in
    // scene order; `mesh` is null for merged meshes used once each.
    struct Group {
        const Mesh* mesh;
        uint32_t first, begin, count;
        float nearest;  // the sort key: the nearest depth (opaque), the first entry (transparent)
    };
    std::vector<Group> groups_;
    std::vector<uint32_t> members_, singles_;
    struct Label {
        TextLabel* label;
        float depth;
        Mat4 model;          // the label's matrix, screen sizing included
        const TextBlock* block = nullptr;  // the label's kept layout (TextLabel::Layout), top-left at the origin
        Vec2 screenMin{0.0f}, screenMax{0.0f};  // projected bounds in pixels; empty behind the eye
        float opacity = 1.0f;
        bool over = false;   // drawn in the second run
    };
    // The world matrix of `label`, scaled about its centre where it is sized by the screen.
    Mat4 LabelMatrix(const TextLabel& label, float depth, float screenHeight) const;
    std::vector<Label> labels_;
};

}  // namespace engine
