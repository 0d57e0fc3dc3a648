#include "game/character/CharacterController.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/Fsm.h"

namespace game {

void CharacterController::OnCreate() {
    cam = engine::Camera::Main(world());
    UpdateVisibleLevel(level, true);
}

void CharacterController::OnStart() { fsm = GetComponentInChildren<Fsm>(); }

void CharacterController::OnLateUpdate() { UpdateLevelTextTransform(); }

void CharacterController::OnEdited() {
    SetupLevelTextVisibleState();
    UpdateLevelText(level);
}

void CharacterController::UpdateVisibleLevel(int32_t newLevel, bool /*isSetup*/) { UpdateLevelText(newLevel); }

void CharacterController::HideLevelText() {
    if (engine::TextLabel* label = levelText.Get()) label->object().SetActive(false);
}

void CharacterController::ShowLevelText() {
    if (engine::TextLabel* label = levelText.Get()) label->object().SetActive(true);
}

void CharacterController::SetupLevelTextVisibleState() {
    if (hideLevelText) HideLevelText();
    else ShowLevelText();
}

void CharacterController::UpdateLevelTextTransform() {
    engine::TextLabel* label = levelText.Get();
    if (!label) return;
    if (!cam) cam = engine::Camera::Main(world());
    engine::Transform& t = label->transform();
    if (engine::Camera* camera = cam.Get()) t.SetRotation(FacingRotation(*camera));
    // Counter the root's scale so the label keeps its size while the body grows. A root
    // scaled to 0 is invisible anyway; its label keeps the last scale rather than infinity.
    // Rewritten only when it differs: a rewrite marks the label's world pose as changed.
    float s = transform().localScale().x;
    if (s != 0.0f && t.localScale() != engine::Vec3(1.0f / s)) t.SetLocalScale(engine::Vec3(1.0f / s));
}

// Every character's label takes the same rotation in a frame, so it is worked out once per
// camera pose: the camera component's slot key (unique among live components, never reused
// by another) and its transform's world version name the pose.
engine::Quat CharacterController::FacingRotation(const engine::Camera& camera) {
    struct Facing {
        uint64_t camera = ~0ull, version = ~0ull;
        engine::Quat rotation{1, 0, 0, 0};
    };
    thread_local Facing last;
    const engine::Transform& ct = camera.transform();
    const uint64_t version = ct.worldVersion();
    if (last.camera != camera.slotKey() || last.version != version)
        last = {camera.slotKey(), version, engine::math::LookRotation(ct.forward(), ct.up())};
    return last.rotation;
}

}  // namespace game
