/*
 * Tints the player's visible meshes and shakes the camera when his animator sets the "getHit"
 * trigger. The first frame looks up the player and camera and subscribes to the trigger; each hit
 * then starts a sequence that tints, waits and restores. The list of tinted renderers is shared by
 * the sequence and the trigger handler, so either can undo a flash.
 */
#include "game/feedback/HitFeedback.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/camera/CameraController.h"
#include "game/character/Fsm.h"
#include "game/player/PlayerController.h"

#include <algorithm>

namespace game {

namespace {
constexpr const char* kBlockColor = "_BaseColor";
}  // namespace

void HitFeedback::OnStart() {
    PlayerController* player = world().FindFirst<PlayerController>(true);
    player_ = engine::Handle<PlayerController>(player);
    camera_ = engine::Handle<CameraController>(world().FindFirst<CameraController>(true));
    if (!player) return;
    if (Fsm* fsm = player->GetComponentInChildren<Fsm>(true))
        if (engine::Animator* animator = fsm->GetComponent<engine::Animator>())
            Listen(animator->triggerSet, &HitFeedback::HandlePlayerTrigger);
}

void HitFeedback::HandlePlayerTrigger(std::string_view trigger) {
    if (trigger != "getHit") return;
    // A second hit may land mid-flash. The old colours must return before the new flash records
    // them, or the tint would be saved as the original and stay.
    flash_.Stop();
    EndFlash();
    flash_ = StartSequence(Flash());
    if (CameraController* camera = camera_.Get()) camera->Shake(shakeSeconds, shakeAmplitude);
}

engine::Sequence HitFeedback::Flash() {
    PlayerController* player = player_.Get();
    if (!player) co_return;
    // With strength 0.65, a red of 0.2 going towards 1.0 becomes 0.2 + 0.8 * 0.65 = 0.72; alpha is
    // kept.
    const float k = std::clamp(flashStrength, 0.0f, 1.0f);
    for (engine::MeshRenderer* r : player->GetComponentsInChildren<engine::MeshRenderer>()) {
        if (!r->visible || !r->enabled()) continue;
        const auto& block = r->propertyBlock();
        const auto own = block.find(kBlockColor);
        Flashed f{engine::Handle<engine::MeshRenderer>(r), own != block.end() ? std::optional(own->second) : std::nullopt};
        const engine::Color c = r->EffectiveColor();
        r->SetPropertyColor(kBlockColor, engine::Color(c.r + (flashColor.r - c.r) * k, c.g + (flashColor.g - c.g) * k,
                                                       c.b + (flashColor.b - c.b) * k, c.a));
        flashed_.push_back(std::move(f));
    }
    co_await engine::Wait(flashSeconds);
    EndFlash();
}

void HitFeedback::EndFlash() {
    for (const Flashed& f : flashed_) {
        engine::MeshRenderer* r = f.renderer.Get();
        // A renderer destroyed during the wait is skipped.
        if (!r) continue;
        if (f.before) r->SetPropertyColor(kBlockColor, *f.before);
        else r->ClearPropertyColor(kBlockColor);
    }
    flashed_.clear();
}

}  // namespace game
