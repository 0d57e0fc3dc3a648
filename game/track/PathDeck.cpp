#include "game/track/PathDeck.h"

#include "engine/platform/Log.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "engine/spline/Spline.h"

#include <algorithm>

namespace game {

void PathDeck::OnCreate() {
    const engine::Spline* spline = GetComponentInParent<engine::Spline>();
    engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    if (!spline || !renderer) {
        engine::Log::Error("PathDeck on '" + object().Path() + "' needs a Spline on it or above it and a MeshRenderer on it");
        return;
    }
    const double total = spline->Length();
    const double start = std::clamp<double>(from, 0.0, 1.0) * total;
    const double end = std::clamp<double>(to, 0.0, 1.0) * total;
    if (end <= start || total <= 0.0) return;
    const engine::Transform& self = transform();
    const engine::Quat toLocal = glm::inverse(self.rotation());
    auto sample = [&](float d, engine::Vec3& pos, engine::Quat& rot) {
        engine::SplineSample s = spline->Evaluate((start + d) / total);
        pos = self.InverseTransformPoint(s.position);
        rot = toLocal * s.rotation;
    };
    renderer->SetMesh(engine::MeshFactory::DeckStrip(sample, static_cast<float>(end - start), width, thickness,
                                                     samplesPerUnit));
}

}  // namespace game
