// CameraController: the follow camera, on the camera rig whose child carries the camera.
//
// After every frame's updates the rig jumps onto the player's position and (while
// `followPlayerYRotation`) turns toward the player's heading plus a yaw offset, keeping its
// own pitch and roll; the camera slides along the rig's depth axis to zoom out as the player
// runs faster, from `minMaxZoom.x` at a stand to `minMaxZoom.y` at the tuning record's top
// speed (extrapolated on the same line beyond it). From the start of the final minigame the
// camera instead glides to `minigameCameraPlaceholder` (a sibling of the camera under the rig:
// local pose against local pose). While the player is in the water the whole rig freezes,
// until his position has been reset.
// Every smoothing step is a move-toward / rotate-toward of at most speed × the smoothed frame
// delta (scaled seconds): it lands exactly on its target and never overshoots. The first
// frame cuts instead: the rig takes the player's heading at once, so a level opens framed
// rather than turning onto him.
// Collaborators are found at creation: the camera (first Camera on the rig or below) and
// the scene's single PlayerState (the player's record), so the player is listed before the
// rig in the scene.
// Handlers are subscribed in OnCreate for the component's life.
//
// Authored fields: followPlayerYRotation, rotationSmooth (degrees per second),
// inGameYRotationOffset (degrees), zoomSpeed (units per second), minMaxZoom,
// miniGameYRotationOffset (degrees), minigameCameraPlaceholder, moveToFinalcameraSmooth
// (units per second), rotateToFinalcameraSmooth (degrees per second).
// Shake(seconds, amplitude) jolts the camera sideways and up and down about its place for a
// moment (a hit): a fixed pattern of two sines fading to nothing, added after the follow and
// taken away again, so it never moves where the camera settles and draws on no random
// generator (the game's draws are the same with or without it).
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

class FinalMinigame;
class PlayerState;

class CameraController : public engine::Component {
public:
    engine::Handle<PlayerState> playerState;  // the player's shared record (his speed)
    engine::ObjectHandle player;  // the player's object (its transform)
    float currentRotationOffset = 0.0f;
    // INGAME ROTATION
    bool followPlayerYRotation = true;
    float rotationSmooth = 1.0f;
    float inGameYRotationOffset = 0.0f;
    // ZOOM
    float zoomSpeed = 0.0f;
    engine::Vec2 minMaxZoom{0.0f};
    // MINIGAME
    float miniGameYRotationOffset = 0.0f;
    engine::ObjectHandle minigameCameraPlaceholder;
    float moveToFinalcameraSmooth = 0.0f;
    float rotateToFinalcameraSmooth = 0.0f;

    bool isMinigame = false;
    engine::ObjectHandle cam;  // the camera's object (its transform)
    bool playerHitWater = false;
    bool framed = false;  // the first frame's cut has been made

    // Starts a shake of `seconds` (real time) with a largest offset of `amplitude` units.
    void Shake(float seconds, float amplitude);

private:
    void ApplyShake();
    float shakeLeft_ = 0.0f, shakeSeconds_ = 0.0f, shakeAmplitude_ = 0.0f;
    engine::Vec3 shakeOffset_{0.0f};  // the offset the camera carries now

public:
    static void Describe(engine::TypeBuilder<CameraController>& t) {
        t.Field("followPlayerYRotation", &CameraController::followPlayerYRotation)
            .Field("rotationSmooth", &CameraController::rotationSmooth)
            .Field("inGameYRotationOffset", &CameraController::inGameYRotationOffset)
            .Field("zoomSpeed", &CameraController::zoomSpeed)
            .Field("minMaxZoom", &CameraController::minMaxZoom)
            .Field("miniGameYRotationOffset", &CameraController::miniGameYRotationOffset)
            .Field("minigameCameraPlaceholder", &CameraController::minigameCameraPlaceholder)
            .Field("moveToFinalcameraSmooth", &CameraController::moveToFinalcameraSmooth)
            .Field("rotateToFinalcameraSmooth", &CameraController::rotateToFinalcameraSmooth);
    }

    void OnCreate() override;
    void OnLateUpdate() override;

    // Euler (rig's x, player's y + currentRotationOffset, rig's z): only the yaw follows the
    // player. Without a player, the rig's own rotation.
    engine::Quat GetCameraRotationWithOffset() const;

    void HandleFinalMinigameTriggered(FinalMinigame* finalMinigame);
    void HandleFinalBossDefeated();
    void HandlePlayerHitWater(float waterYPos);
    void HandlePlayerPositionResetted();
};

}  // namespace game
