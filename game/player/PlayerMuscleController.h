// PlayerMuscleController: the muscle driver that swells the body through blend shape 0 of the
// skinned body (the first SkinnedBody on its object or below, found at creation): on every
// level update the weight becomes lerp(0, maxMuscleBlendValue, growth). The body is left as
// authored until the first update. See PlayerMuscleControllerBase for the growth.
#pragma once

#include "engine/render/SkinnedBody.h"
#include "game/player/PlayerMuscleControllerBase.h"

namespace game {

class PlayerMuscleController : public PlayerMuscleControllerBase {
public:
    float maxMuscleBlendValue = 100.0f;  // authored: the weight at full growth (0..100)
    float musclesAmount = 0.0f;          // the weight applied last
    engine::Handle<engine::SkinnedBody> mesh;

    void OnCreate() override;
    void UpdateMuscleScale(int32_t playerLevel) override;

    static void Describe(engine::TypeBuilder<PlayerMuscleController>& t) {
        DescribeBase(t);
        t.Field("maxMuscleBlendValue", &PlayerMuscleController::maxMuscleBlendValue);
    }
};

}  // namespace game
