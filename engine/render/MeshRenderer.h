// Draws a shared mesh with a material at its object's transform.
//
// Model: `mesh` is shared (never copied per object). The renderer holds a shared material;
// material() gives this renderer its own instance on first access (a copy of the shared one),
// after which colour changes affect only this renderer. SetPropertyColor overrides one named
// colour for this renderer only without creating an instance (a property block), so objects
// that differ only in such overrides can still be drawn together. The main colour drawn is
// the block's "_BaseColor" if set, else the material's main colour.
// Authored fields: "mesh" (a built-in mesh name: cube, cylinder, cone, sphere, capsule,
// plane, quad), "color", "shader" (lit, unlit, water; any other name is a load error), "smoothness",
// "visible".
// The built-in mesh is looked up again whenever `mesh` is empty, so copies of a template
// (which copy the authored name, not the pointer) draw too.
//
// A renderer that a MergedBody above it has taken as a part is drawn by that body
// (drawnByBody()); `changes()` counts the edits a body must see: a new mesh, material or
// property-block colour, and every call of material() (whose reference may be written).
//
// As a LocalBoundsProvider it answers with the bounds of the mesh it would draw now (so a
// box collider added to the object fits the mesh).
//
// Not here: drawing itself (FrameBuilder reads renderers each frame), shadows.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/LocalBoundsProvider.h"

#include <map>
#include <string>

namespace engine {

class MergedBody;

class MeshRenderer : public Component, public LocalBoundsProvider {
public:
    std::string meshName;  // authored; resolved to `mesh` when loaded
    MeshPtr mesh;
    Color color{1, 1, 1, 1};  // authored main colour of the shared material
    Shading shader = Shading::lit;
    float smoothness = 0.3f;
    bool visible = true;

    static void Describe(TypeBuilder<MeshRenderer>& t);
    void OnEdited() override;
    void OnCreate() override;
    void OnDestroy() override;

    void SetMesh(MeshPtr m) { mesh = std::move(m); ++changes_; }
    // The mesh to draw this frame (a skinned body returns its deformed copy); null draws
    // nothing.
    virtual const MeshPtr& DrawMesh();
    // The draw mesh's bounds; empty without a mesh or vertices.
    std::optional<LocalBox> LocalBounds() override;
    // The shared material (made from the authored colour and shader on first use).
    const MaterialPtr& sharedMaterial();
    void SetSharedMaterial(MaterialPtr m) { shared_ = std::move(m); instanced_ = false; ++changes_; }
    // This renderer's own material instance, created on first access.
    Material& material();
    bool hasOwnMaterial() const { return instanced_; }

    void SetPropertyColor(const std::string& property, const Color& c) { block_[property] = c; ++changes_; }
    void ClearPropertyBlock() { block_.clear(); ++changes_; }
    // Takes one named colour out of the block (nothing when it is not there).
    void ClearPropertyColor(const std::string& property) { block_.erase(property); ++changes_; }
    const std::map<std::string, Color>& propertyBlock() const { return block_; }
    // The colour that will be drawn for `property` ("" for the main colour): the property
    // block first, then the material.
    Color EffectiveColor(const std::string& property);
    // The main colour drawn: the block's "_BaseColor", else the material's main colour.
    Color EffectiveColor();

    bool drawnByBody() const { return body_ != nullptr; }
    uint32_t changes() const { return changes_; }

protected:
    void ResolveMesh();

private:
    MaterialPtr shared_;
    bool instanced_ = false;
    std::map<std::string, Color> block_;
    friend class MergedBody;
    MergedBody* body_ = nullptr;  // set and cleared by that body only
    uint32_t changes_ = 0;
};

}  // namespace engine

FF_ENUM_NAMES(engine::Shading, {engine::Shading::lit, "lit"}, {engine::Shading::unlit, "unlit"},
              {engine::Shading::water, "water"});
