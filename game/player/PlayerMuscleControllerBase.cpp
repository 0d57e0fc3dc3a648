/*
 * Turns the player's level into a growth share and scales the player's root and the torso by it.
 * Setup here stores the level's cap without rescaling anything, so in this class a new cap shows
 * at the next level update.
 */
#include "game/player/PlayerMuscleControllerBase.h"

#include "engine/scene/Object.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/core/StaticMath.h"
#include "game/player/PlayerController.h"

namespace game {

float PlayerMuscleControllerBase::NormalizedMuscleAmount(int32_t level, int32_t cap) {
    // With cap 100, full is 50, so level 25 gives 24 / 49, about 0.49, and level 50 gives 1.
    const float full = static_cast<float>(cap) * 0.5f;
    if (!(full > 1.0f)) return 0.0f;  // no growth line to follow
    return StaticMath::RemapClamped(static_cast<float>(level), 1.0f, full, 0.0f, 1.0f);
}

void PlayerMuscleControllerBase::OnCreate() {
    if (PlayerController* p = GetComponentInParent<PlayerController>(true)) player = p->object().handle();
    Listen(GameEvents::OnPlayerUpdateLevel, &PlayerMuscleControllerBase::UpdateMuscleScale);
    Listen(GameEvents::OnLevelGenerated, &PlayerMuscleControllerBase::Setup);
}

void PlayerMuscleControllerBase::Setup(LevelConfig* levelConfig) {
    // A null config keeps the cap already held.
    if (levelConfig) playerMaxMusclesLevel = levelConfig->playerMaxMusclesLevel;
}

void PlayerMuscleControllerBase::UpdateMuscleScale(int32_t playerLevel) {
    normalizedMuscleAmount = NormalizedMuscleAmount(playerLevel, playerMaxMusclesLevel);
    if (engine::Object* p = player.Get())
        p->transform().SetLocalScale(engine::Vec3(engine::math::Lerp(1.0f, maxTransformScale, normalizedMuscleAmount)));
    if (engine::Object* t = torso.Get())
        t->transform().SetLocalScale(engine::Vec3(engine::math::Lerp(1.0f, maxTorsoScale, normalizedMuscleAmount)));
}

}  // namespace game
