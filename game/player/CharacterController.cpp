#include "game/player/CharacterController.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/player/Fsm.h"

namespace game {

void CharacterController::OnCreate() {
    cam = engine::Camera::Main(world());
    UpdateVisbileLevel(level, true);
}

void CharacterController::OnStart() { fsm = GetComponentInChildren<Fsm>(); }

void CharacterController::OnLateUpdate() { UpdateLevelTextTransform(); }

void CharacterController::OnEdited() {
    SetupLevelTextVisibleState();
    UpdateLevelText(level);
}

void CharacterController::UpdateVisbileLevel(int32_t newLevel, bool /*isSetup*/) { UpdateLevelText(newLevel); }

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
    if (engine::Camera* camera = cam.Get()) {
        const engine::Transform& ct = camera->transform();
        t.SetRotation(engine::math::LookRotation(ct.forward(), ct.up()));
    }
    // Counter the root's scale so the label keeps its size while the body grows. A root
    // scaled to 0 is invisible anyway; its label keeps the last scale rather than infinity.
    float s = transform().localScale().x;
    if (s != 0.0f) t.SetLocalScale(engine::Vec3(1.0f / s));
}

}  // namespace game
