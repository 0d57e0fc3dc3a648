// Draws the mesh renderers below its object as one mesh, posed by their parents as bones.
//
// Model: a body built of dozens of rigid parts (a character of spheres and capsules on the
// joints of its rig) costs one instance a frame instead of one per part. The parts are the
// enabled, visible, active MeshRenderers below the body's object (not on it) that draw an
// opaque surface shaded as the first part's (lit or unlit; each keeps its smoothness); each
// part's parent object is its bone. The parts' meshes are baked, once, into their bones' spaces (each vertex knows its
// bone and its part), at four levels of detail: the parts' own meshes, and their first,
// second and third stand-ins (Mesh::coarser, or the coarsest they have), the last two
// without the parts smaller than kFarDropFraction of the body (eyes, brows, wrist wraps). Each frame the frame builder reads the bones'
// world matrices and the parts' colours (the palette) and draws the level the body's size on
// screen asks for; bodies baked from the same inputs share their meshes, so every copy of a
// template draws in one instanced call per level, however many there are.
// A frame's Refresh() checks the parts (alive, enabled, visible, active, the same mesh, the
// renderer unchanged: MeshRenderer::changes()) and the other renderers below (which may become
// parts), and, after any change of an active flag or a
// parent anywhere (Object::activationEpoch()), looks for parts again. A changed part list or
// a part moved on its bone (muscles scaling a part) bakes again, or finds the bake in the
// shared cache; a changed colour only rereads the palette. The parts are marked drawn by the
// body (MeshRenderer::drawnByBody), and the frame builder skips them; a disabled or destroyed
// body lets them draw on their own again.
// Limits: at most kMaxBones bones and kMaxParts parts; the parts beyond, and those not
// opaque or shaded otherwise, draw on their own. A shared Material edited in place (not
// through the renderer) is seen at the next bake.
// Global: the cache of baked meshes is process-wide like the built-in meshes (immutable
// meshes keyed by everything they were made from, held weakly), so that bodies of every
// world share one copy.
//
// Authored fields: detailPixels, coarsePixels, farPixels: the body's radius on screen, in
// pixels, from which its full detail / its coarse / its far level is drawn (below: the
// distant one).
//
// Not here: drawing (FrameBuilder, the backends), deforming parts (parts are rigid).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class MeshRenderer;
class Transform;

class MergedBody : public Component {
public:
    static constexpr uint32_t kMaxBones = 16, kMaxParts = 80;
    static constexpr int kLevels = 4;
    static constexpr float kFarDropFraction = 0.16f;

    float detailPixels = 130.0f;
    float coarsePixels = 45.0f;
    float farPixels = 20.0f;

    static void Describe(TypeBuilder<MergedBody>& t);
    void OnDisable() override;
    void OnDestroy() override;

    // The baked body, up to date for this frame (see above); null when it has no part.
    struct Baked {
        std::array<MeshPtr, kLevels> levels;  // vertices in their bones' spaces, Mesh::skin set
        float radius = 0.0f;                  // around bone 0's origin, in its units
    };
    const Baked* Refresh();
    // The bones of the last Refresh (bone i is vertex skin.x == i), and the parts' colours in
    // part order (skin.y).
    const std::vector<Transform*>& bones() const { return boneTransforms_; }
    const std::vector<Vec4>& palette() const { return palette_; }
    Shading shading() const { return shading_; }
    std::size_t partCount() const { return parts_.size(); }

private:
    friend class MeshRenderer;
    // A part's renderer is being destroyed (MeshRenderer::OnDestroy): look again next frame.
    void PartGone() { partGone_ = true; }

    struct Part {
        // The renderer, held as a plain pointer between frames: a part that is destroyed
        // tells its body first (PartGone), which then drops it before reading it again.
        MeshRenderer* renderer;
        MeshPtr mesh;
        uint64_t transformVersion = 0;
        uint32_t changes = 0;
        uint32_t bone = 0;
    };
    // Looks for the parts and rereads their colours; bakes when the parts or their places
    // changed.
    void Scan();
    bool PartsUnchanged() const;
    void Release();
    void ReleaseClaims();

    std::vector<Part> parts_;
    // The active renderers below that are not parts (hidden, disabled, see-through, shaded
    // otherwise), watched so that one that becomes a part is taken at the next frame.
    struct Watched {
        Handle<MeshRenderer> renderer;
        uint32_t changes;
        bool enabled, visible;
    };
    std::vector<Watched> watched_;
    std::vector<ObjectHandle> bones_;
    std::vector<Transform*> boneTransforms_;
    std::vector<Vec4> palette_;
    std::vector<float> key_;  // what the bake was made from
    std::shared_ptr<const Baked> baked_;
    Shading shading_ = Shading::lit;
    uint64_t scannedEpoch_ = 0;
    bool partGone_ = false;
};

}  // namespace engine
