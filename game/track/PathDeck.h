// PathDeck: builds one piece of a segment's deck along the segment's spline.
//
// It extrudes a deck strip (MeshFactory::DeckStrip) along the spline on its object or nearest
// ancestor, from `from` to `to` (fractions of the spline's arc length), and hands the mesh to
// the MeshRenderer on its own object. The strip is `width` wide and `thickness` deep below the
// centre line, so the player's feet, placed on the spline, stand on its top face. The mesh is
// built in this object's local space; the object is expected to stay where it is relative to
// the spline afterwards (the deck is fractured on the segment's first frame).
// The strip is baked when content is loaded (OnEdited); its cut is kept by this object's
// MeshFracture, made when the segment first fractures and shared by the template and every
// later copy; a copy takes the baked strip when it is created if the spline (points and world pose),
// this object's world pose and the fields are still those it was built from, and builds
// its own otherwise. Either way the copy's mesh is the one it would build itself.
// Splitting a deck into several pieces keeps each piece nearly straight, which is what a
// fracture into convex fragments cuts well.
// Content limits (CheckFields): 0 <= from < to <= 1; width and thickness above 0 and at most
// kMaxSize; samplesPerUnit above 0 and at most kMaxSamplesPerUnit. A piece whose length
// needs more cross-sections than a deck mesh has (MeshFactory::kMaxDeckSections) is logged
// as an error when it is built, and built with fewer.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace game {

class PathDeck : public engine::Component {
public:
    float from = 0.0f;  // authored, 0..1
    float to = 1.0f;    // authored, 0..1
    float width = 2.0f;
    float thickness = 0.4f;
    float samplesPerUnit = 2.0f;

    static constexpr float kMaxSize = 100.0f;
    static constexpr float kMaxSamplesPerUnit = 20.0f;

    bool CheckFields(engine::LoadContext& ctx) const;
    void OnEdited() override;
    void OnCreate() override;

    static void Describe(engine::TypeBuilder<PathDeck>& t) {
        t.Field("from", &PathDeck::from)
            .Field("to", &PathDeck::to)
            .Field("width", &PathDeck::width)
            .Field("thickness", &PathDeck::thickness)
            .Field("samplesPerUnit", &PathDeck::samplesPerUnit)
            .Baked(&PathDeck::baked_);
    }

private:
    // What the strip is built from, and the strip.
    struct Strip {
        std::vector<engine::Vec3> points;  // the spline's, local
        engine::Mat4 spline{1.0f}, deck{1.0f};  // local-to-world of the spline's object and this one
        float from = 0.0f, to = 0.0f, width = 0.0f, thickness = 0.0f, samplesPerUnit = 0.0f;
        engine::MeshPtr mesh;  // null: nothing to build (an empty range)
        bool SameInputs(const Strip& o) const;
    };
    // The inputs as they are now; false without a spline or renderer.
    bool Inputs(Strip& out) const;
    void Build(Strip& strip) const;
    std::shared_ptr<const Strip> baked_;
};

}  // namespace game
