#include "game/player/PlayerMuscleControllerLvlup.h"

#include "engine/scene/Object.h"
#include "game/core/StaticMath.h"

#include <algorithm>

namespace game {

float PlayerMuscleControllerLvlup::BoneScaleFactor(float growth, float divider) {
    if (!(divider > 0.0f)) return 0.6f;
    return StaticMath::RemapClamped(growth, 0.0f, divider, 0.6f, 1.0f);
}

void PlayerMuscleControllerLvlup::Setup(LevelConfig* levelConfig) {
    PlayerMuscleControllerBase::Setup(levelConfig);
    UpdateMuscleScale(1);
}

void PlayerMuscleControllerLvlup::UpdateMuscleScale(int32_t playerLevel) {
    PlayerMuscleControllerBase::UpdateMuscleScale(playerLevel);
    const float t = std::clamp(BoneScaleFactor(normalizedMuscleAmount, remapMuscleAmountDivider), 0.0f, 1.0f);
    for (const auto& [muscle, bones] : musclesRef) {
        const engine::Vec3* full = musclesMaxScale.Find(muscle);
        if (!full) continue;
        for (const engine::ObjectHandle& bone : bones)
            if (engine::Object* b = bone.Get()) b->transform().SetLocalScale(*full * t);
    }
}

}  // namespace game
