/*
 * Turns a stretch of spline into a deck mesh and reuses it while nothing it was made from has
 * changed. Inputs takes a snapshot of the spline, poses and fields, Build adds the mesh to that
 * snapshot, and baked_ keeps the two together. OnEdited builds whenever the inputs are there;
 * OnCreate builds only when the kept snapshot is absent or differs from a fresh one. Build relies
 * on Inputs having succeeded just before, since it uses the spline unchecked and reads the live
 * fields, not the copies.
 */
#include "game/track/PathDeck.h"

#include "engine/fracture/MeshFracture.h"
#include "engine/platform/Log.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/spline/Spline.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

bool PathDeck::CheckFields(engine::LoadContext& ctx) const {
    // The messages are written only for a check that fails: every deck of every level file
    // passes through here as it loads.
    auto text = [](float v) { return engine::Json(v).dump(); };
    // The conditions state what is accepted, so a NaN, which fails these comparisons, is rejected
    // too.
    const bool range = (from >= 0.0f && from < to && to <= 1.0f) ||
                       engine::CheckField(ctx, false, "to",
                                          "from and to must satisfy 0 <= from < to <= 1, got " + text(from) + " and " +
                                              text(to));
    const bool w = (width > 0.0f && width <= kMaxSize) ||
                   engine::CheckField(ctx, false, "width",
                                      "must be above 0 and at most " + text(kMaxSize) + ", got " + text(width));
    const bool t = (thickness > 0.0f && thickness <= kMaxSize) ||
                   engine::CheckField(ctx, false, "thickness",
                                      "must be above 0 and at most " + text(kMaxSize) + ", got " + text(thickness));
    const bool s = (samplesPerUnit > 0.0f && samplesPerUnit <= kMaxSamplesPerUnit) ||
                   engine::CheckField(ctx, false, "samplesPerUnit",
                                      "must be above 0 and at most " + text(kMaxSamplesPerUnit) + ", got " +
                                          text(samplesPerUnit));
    return range && w && t && s;
}

// Floats are compared exactly and the mesh is left out: any difference in the inputs, however
// small, costs a rebuild.
bool PathDeck::Strip::SameInputs(const Strip& o) const {
    return points == o.points && spline == o.spline && deck == o.deck && from == o.from && to == o.to &&
           width == o.width && thickness == o.thickness && samplesPerUnit == o.samplesPerUnit;
}

bool PathDeck::Inputs(Strip& out) const {
    const engine::Spline* spline = GetComponentInParent<engine::Spline>();
    if (!spline || !GetComponent<engine::MeshRenderer>()) return false;
    out.points = spline->localPoints();
    out.spline = spline->transform().localToWorld();
    out.deck = transform().localToWorld();
    out.from = from;
    out.to = to;
    out.width = width;
    out.thickness = thickness;
    out.samplesPerUnit = samplesPerUnit;
    return true;
}

void PathDeck::Build(Strip& strip) const {
    const engine::Spline* spline = GetComponentInParent<engine::Spline>();
    const double total = spline->Length();
    const double start = std::clamp<double>(from, 0.0, 1.0) * total;
    // On a spline 20 units long, from 0.25 and to 0.5 give start 5 and end 10.
    const double end = std::clamp<double>(to, 0.0, 1.0) * total;
    // An empty range leaves strip.mesh null, which both callers check before SetMesh.
    if (end <= start || total <= 0.0) return;
    // Five units at 2 samples per unit need 10 steps, and one more section closes the last: 11.
    const double wanted = std::ceil((end - start) * double(samplesPerUnit)) + 1.0;
    if (wanted > engine::MeshFactory::kMaxDeckSections)
        engine::Log::Error("PathDeck on '" + object().Path() + "': the piece is " + engine::Json(end - start).dump() +
                           " units long and needs " + engine::Json(wanted).dump() +
                           " cross-sections, more than a deck mesh has (" +
                           std::to_string(engine::MeshFactory::kMaxDeckSections) + "); built with fewer");
    const engine::Transform& self = transform();
    const engine::Quat toLocal = glm::inverse(self.rotation());
    auto sample = [&](float d, engine::Vec3& pos, engine::Quat& rot) {
        // The distance d counts from the piece's start: with start 5 and total 20, d = 2 evaluates
        // at 7 / 20 = 0.35.
        engine::SplineSample s = spline->Evaluate((start + d) / total);
        pos = self.InverseTransformPoint(s.position);
        rot = toLocal * s.rotation;
    };
    strip.mesh = engine::MeshFactory::DeckStrip(sample, static_cast<float>(end - start), width, thickness, samplesPerUnit);
}

void PathDeck::OnEdited() {
    // A deck template on its own (no spline above it yet) is built when it is copied in.
    auto strip = std::make_shared<Strip>();
    if (!Inputs(*strip)) return;
    Build(*strip);
    // Kept even with a null mesh, so an OnCreate that finds the same inputs doesn't build again.
    baked_ = strip;
    if (!strip->mesh) return;
    GetComponent<engine::MeshRenderer>()->SetMesh(strip->mesh);
}

void PathDeck::OnCreate() {
    Strip now;
    if (!Inputs(now)) {
        engine::Log::Error("PathDeck on '" + object().Path() + "' needs a Spline on it or above it and a MeshRenderer on it");
        return;
    }
    if (!baked_ || !baked_->SameInputs(now)) {
        // The kept strip is const and may be shared with other copies, so a mismatch makes a new
        // one instead of changing it.
        auto built = std::make_shared<Strip>(std::move(now));
        Build(*built);
        baked_ = std::move(built);
    }
    if (baked_->mesh) GetComponent<engine::MeshRenderer>()->SetMesh(baked_->mesh);
}

}  // namespace game
