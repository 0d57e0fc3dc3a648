/*
 * Applies the current environment's colours in two stages: the scene's atmosphere once at
 * creation, then the level's renderers when a level is announced as generated. Both stages go
 * through CurrentLook, which depends on environment_, so OnCreate sets that field before it looks
 * anything up.
 */
#include "game/level/EnvironmentStyle.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "engine/scene/World.h"
#include "game/level/WaterController.h"
#include "game/session/Session.h"

#include <cmath>

namespace game {

namespace {
// Authored colours are written as #rrggbb: the same entry differs by rounding at most.
bool SameColor(const engine::Color& a, const engine::Color& b) {
    // Half of one 8-bit step, about 0.00196. Neighbouring values such as 100/255 and 101/255
    // differ by about 0.0039 and so stay distinct.
    constexpr float kTolerance = 0.5f / 255.0f;
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance &&
           std::abs(a.b - b.b) <= kTolerance && std::abs(a.a - b.a) <= kTolerance;
}
}  // namespace

void EnvironmentStyle::OnCreate() {
    environment_ = WaterController::EnvironmentForLevel(world().Service<Session>().savedLevel());
    if (const Look* look = CurrentLook())
        if (engine::Atmosphere* sky = atmosphere.Get()) {
            sky->skyTopColor = look->skyTopColor;
            sky->skyHorizonColor = look->skyHorizonColor;
            sky->skyBottomColor = look->skyBottomColor;
            sky->fogColor = look->fogColor;
            sky->ambientColor = look->ambientColor;
            sky->groundAmbientColor = look->groundAmbientColor;
        }
    Listen(GameEvents::OnLevelGenerated, &EnvironmentStyle::HandleLevelGenerated);
}

void EnvironmentStyle::HandleLevelGenerated(LevelConfig* config) {
    if (config) ApplyPalette(config->object());
}

void EnvironmentStyle::ApplyPalette(engine::Object& root) const {
    const Look* look = CurrentLook();
    if (!look || look->palette.empty()) return;
    for (engine::MeshRenderer* renderer : root.GetComponentsInChildren<engine::MeshRenderer>(true))
        for (const ColorSwap& swap : look->palette)
            if (SameColor(renderer->color, swap.from)) {
                // The match reads the renderer's authored colour while the swap goes into the
                // override, so one entry's result is not fed into another. The first matching
                // entry wins, which makes the palette's order matter when two entries share a
                // `from`.
                renderer->SetPropertyColor("_BaseColor", swap.to);
                break;
            }
}

}  // namespace game
