// PlayerMuscleControllerLvlup: the muscle driver that scales named muscle bones.
//
// Every muscle (PlayerMuscle) lists its bones (musclesRef) and their full local scale
// (musclesMaxScale). At growth g (PlayerMuscleControllerBase) the bones take
//     musclesMaxScale[muscle] × t,   t = clamp(0.6 + 0.4 × g / remapMuscleAmountDivider, 0.6, 1)
// so they never shrink below 0.6 of full scale and are full from growth
// remapMuscleAmountDivider on, while the whole body and the torso grow up to growth 1.
// Muscles are visited in musclesRef's order and bones in list order: a bone listed under
// two muscles ends with the later one's scale. A divider of 0 or less has no such line
// (content refuses it); it leaves the bones at 0.6. Set-up shows the level-1 body at once.
#pragma once

#include "game/core/SDictionary.h"
#include "game/player/PlayerMuscleControllerBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The muscles the bone driver knows, by their authored names.
enum class PlayerMuscle : int32_t { spalla = 0, bicipite = 1, avambraccio = 2, deltoide = 3, pacca = 4 };

}  // namespace game

FF_ENUM_NAMES(game::PlayerMuscle, {game::PlayerMuscle::spalla, "spalla"}, {game::PlayerMuscle::bicipite, "bicipite"},
              {game::PlayerMuscle::avambraccio, "avambraccio"}, {game::PlayerMuscle::deltoide, "deltoide"},
              {game::PlayerMuscle::pacca, "pacca"});

namespace game {

class PlayerMuscleControllerLvlup : public PlayerMuscleControllerBase {
public:
    using PlayerMuscle = game::PlayerMuscle;

    float remapMuscleAmountDivider = 1.0f;  // authored, 0..1: growth at which the bones are full
    SDictionary<PlayerMuscle, engine::Vec3> musclesMaxScale;                  // authored
    SDictionary<PlayerMuscle, std::vector<engine::ObjectHandle>> musclesRef;  // authored

    // The bones' share of their full scale at growth `growth` (see above).
    static float BoneScaleFactor(float growth, float remapMuscleAmountDivider);

    void Setup(LevelConfig* levelConfig) override;
    void UpdateMuscleScale(int32_t playerLevel) override;

    static void Describe(engine::TypeBuilder<PlayerMuscleControllerLvlup>& t) {
        DescribeBase(t);
        t.Field("remapMuscleAmountDivider", &PlayerMuscleControllerLvlup::remapMuscleAmountDivider)
            .Field("musclesMaxScale", &PlayerMuscleControllerLvlup::musclesMaxScale)
            .Field("musclesRef", &PlayerMuscleControllerLvlup::musclesRef);
    }
    // Content checks: a divider above 0, and a full scale for every muscle with bones.
    bool CheckFields(engine::LoadContext& ctx);
};

}  // namespace game
