/*
 * Scales the listed muscle bones from the growth that the base class computes. Set-up and level
 * updates both go through UpdateMuscleScale, which lets the base set the growth first, turns it
 * into one factor shared by all muscles, and multiplies each muscle's full scale by it.
 */
#include "game/player/PlayerMuscleControllerLvlup.h"

#include "engine/scene/Object.h"
#include "game/core/StaticMath.h"

#include <algorithm>
#include <string>

namespace game {

float PlayerMuscleControllerLvlup::BoneScaleFactor(float growth, float divider) {
    if (!(divider > 0.0f)) return 0.6f;
    // With divider 0.5, growth 0.25 gives 0.6 + 0.4 × 0.5 = 0.8.
    return StaticMath::RemapClamped(growth, 0.0f, divider, 0.6f, 1.0f);
}

bool PlayerMuscleControllerLvlup::CheckFields(engine::LoadContext& ctx) {
    bool ok = true;
    if (!(remapMuscleAmountDivider > 0.0f)) {
        engine::FieldScope scope(ctx, "remapMuscleAmountDivider");
        ctx.Error("must be above 0, got " + std::to_string(remapMuscleAmountDivider));
        ok = false;
    }
    // The loop goes on after an error, so one pass reports every muscle that lacks a scale.
    for (const auto& [muscle, bones] : musclesRef) {
        if (musclesMaxScale.ContainsKey(muscle)) continue;
        engine::FieldScope scope(ctx, "musclesMaxScale");
        ctx.Error("has no scale for '" + std::string(engine::EnumName(muscle)) + "', which musclesRef lists");
        ok = false;
    }
    return ok;
}

void PlayerMuscleControllerLvlup::Setup(LevelConfig* levelConfig) {
    PlayerMuscleControllerBase::Setup(levelConfig);
    // Level 1 has growth 0 under any cap, so this also undoes growth left from earlier levels.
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
