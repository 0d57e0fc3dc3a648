/*
 * Drives a camera rig from the player's pose and speed. OnCreate finds the camera and the player
 * and subscribes handlers that only change flags and the yaw offset. OnLateUpdate reads these to
 * choose between freezing, the minigame glide and the speed zoom, then moves and turns the rig.
 * The shake comes last, as an offset on the camera's local position that is remembered in
 * shakeOffset_ and taken out the next time.
 */
#include "game/camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/StaticMath.h"
#include "game/player/PlayerState.h"
#include "game/session/Session.h"

namespace game {

using engine::Quat;
using engine::Vec3;

void CameraController::OnCreate() {
    if (auto* c = GetComponentInChildren<engine::Camera>()) cam = c->object();
    playerState = world().FindFirst<PlayerState>();
    if (playerState) player = playerState->object();
    currentRotationOffset = inGameYRotationOffset;
    // Both player and currentRotationOffset must be set by now, as the rotation is worked out from
    // them.
    transform().SetRotation(GetCameraRotationWithOffset());

    Listen(GameEvents::OnFinalMinigameTriggered, &CameraController::HandleFinalMinigameTriggered);
    Listen(GameEvents::OnFinalBossDefeated, &CameraController::HandleFinalBossDefeated);
    Listen(GameEvents::OnPlayerHitWater, &CameraController::HandlePlayerHitWater);
    Listen(GameEvents::OnPlayerPositionResetted, &CameraController::HandlePlayerPositionResetted);
}


Quat CameraController::GetCameraRotationWithOffset() const {
    Vec3 rig = transform().eulerAngles();
    engine::Object* p = player.Get();
    if (!p) return transform().rotation();
    return engine::math::Euler(rig.x, p->transform().eulerAngles().y + currentRotationOffset, rig.z);
}

void CameraController::OnLateUpdate() {
    // This also skips ApplyShake, so a shake under way keeps its offset and its remaining time
    // until the position reset.
    if (playerHitWater) return;
    const float dt = world().time().smoothDeltaTime;
    engine::Object* camera = cam.Get();

    if (isMinigame) {
        engine::Object* target = minigameCameraPlaceholder.Get();
        if (camera && target) {
            engine::Transform& c = camera->transform();
            const engine::Transform& t = target->transform();
            c.SetLocalPosition(engine::math::MoveTowards(c.localPosition(), t.localPosition(), moveToFinalcameraSmooth * dt));
            c.SetLocalRotation(engine::math::RotateTowards(c.localRotation(), t.localRotation(), rotateToFinalcameraSmooth * dt));
        }
    } else if (camera) {
        float speed = playerState ? playerState->currentSpeed : 0.0f;
        const GameDesignAsset* design = world().Service<Session>().design();
        float maxSpeed = design ? design->playerConfig.minMaxSpeed.y : 0.0f;
        // The tuning record's top speed is positive in any valid design; without one there is
        // no zoom line to follow, and the camera keeps its depth.
        if (maxSpeed > 0.0f) {
            // With minMaxZoom (-6, -10) and a top speed of 20, a speed of 10 aims at depth -8.
            float depth = StaticMath::Remap(speed, 0.0f, maxSpeed, minMaxZoom.x, minMaxZoom.y);
            engine::Transform& c = camera->transform();
            Vec3 local = c.localPosition();
            // The target reuses the current x and y, so only the depth moves, and a shake offset
            // in x and y is left for ApplyShake to take out.
            c.SetLocalPosition(engine::math::MoveTowards(local, Vec3(local.x, local.y, depth), zoomSpeed * dt));
        }
    }

    if (engine::Object* p = player.Get()) transform().SetPosition(p->transform().position());
    if (followPlayerYRotation) {
        const Quat target = GetCameraRotationWithOffset();
        transform().SetRotation(framed ? engine::math::RotateTowards(transform().rotation(), target, rotationSmooth * dt) : target);
    }
    // Set after the turn, so that the first frame with a player still cuts; without a player the
    // cut stays pending.
    framed = framed || player;
    ApplyShake();
}

void CameraController::Shake(float seconds, float amplitude) {
    // A new shake replaces the running one, but shakeOffset_ stays, since ApplyShake still has to
    // take it out.
    shakeSeconds_ = shakeLeft_ = std::max(seconds, 0.0f);
    shakeAmplitude_ = amplitude;
}

void CameraController::ApplyShake() {
    engine::Object* camera = cam.Get();
    if (!camera) return;
    engine::Vec3 offset(0.0f);
    if (shakeLeft_ > 0.0f) {
        shakeLeft_ = std::max(0.0f, shakeLeft_ - world().time().unscaledDeltaTime);
        // For a 0.5 s shake with 0.1 s left, t is 0.4 and fade is 0.2.
        const float t = shakeSeconds_ - shakeLeft_, fade = shakeSeconds_ > 0.0f ? shakeLeft_ / shakeSeconds_ : 0.0f;
        offset = shakeAmplitude_ * fade * engine::Vec3(std::sin(t * 71.0f), 0.7f * std::sin(t * 53.0f + 1.3f), 0.0f);
    }
    engine::Transform& c = camera->transform();
    if (offset != shakeOffset_) c.SetLocalPosition(c.localPosition() - shakeOffset_ + offset);
    shakeOffset_ = offset;
}

void CameraController::HandleFinalMinigameTriggered(FinalMinigame*) {
    isMinigame = true;
    currentRotationOffset = miniGameYRotationOffset;
}

void CameraController::HandleFinalBossDefeated() { followPlayerYRotation = false; }

void CameraController::HandlePlayerHitWater(float) { playerHitWater = true; }

void CameraController::HandlePlayerPositionResetted() { playerHitWater = false; }

}  // namespace game
