/*
 * Blends the skinned body's muscle shape toward its authored maximum as the player's level rises.
 */
#include "game/player/PlayerMuscleController.h"

#include "game/core/StaticMath.h"

namespace game {

void PlayerMuscleController::OnCreate() {
    PlayerMuscleControllerBase::OnCreate();
    mesh = GetComponentInChildren<engine::SkinnedBody>(true);
}

void PlayerMuscleController::UpdateMuscleScale(int32_t playerLevel) {
    // The base call comes first because it recomputes normalizedMuscleAmount, which the Lerp below
    // reads.
    PlayerMuscleControllerBase::UpdateMuscleScale(playerLevel);
    musclesAmount = engine::math::Lerp(0.0f, maxMuscleBlendValue, normalizedMuscleAmount);
    if (engine::SkinnedBody* body = mesh.Get()) body->SetBlendShapeWeight(0, musclesAmount);
}

}  // namespace game
