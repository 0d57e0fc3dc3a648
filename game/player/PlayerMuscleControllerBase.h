// PlayerMuscleControllerBase: the player's body growth by level, shared by the two drivers
// (PlayerMuscleController: a blend shape; PlayerMuscleControllerLvlup: muscle bones).
//
// Growth is one number, normalizedMuscleAmount in 0..1: 0 at level 1 or below, rising
// linearly to 1 at half the level's muscle cap (playerMaxMusclesLevel, from the generated
// level's LevelConfig; 100 until then):
//     normalizedMuscleAmount = clamp((level − 1) / (0.5 × cap − 1), 0, 1)
// A cap of 2 or less has no such line (content refuses it); it gives growth 0.
// At growth g the player's root is scaled uniformly to lerp(1, maxTransformScale, g) and the
// torso to lerp(1, maxTorsoScale, g); the drivers add their muscles on top. There is no
// animation: every update applies the new body at once. The player's level label reads the
// growth for its height.
//
// Lifecycle: at creation the driver finds the player (the first PlayerController on its
// object or above) and listens to OnLevelGenerated (Setup) and OnPlayerUpdateLevel
// (UpdateMuscleScale) for its life; both are virtual, so the most derived driver answers.
// Work happens only on those events, never per frame.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace game {

class LevelConfig;

class PlayerMuscleControllerBase : public engine::Component {
public:
    float normalizedMuscleAmount = 0.0f;  // current growth, 0..1
    float maxTransformScale = 1.0f;       // authored: the whole character's scale at full growth
    float maxTorsoScale = 1.0f;           // authored: the torso's scale at full growth
    engine::ObjectHandle torso;           // authored: the torso bone or object
    int32_t playerMaxMusclesLevel = 100;  // the level's muscle cap, replaced at set-up
    engine::ObjectHandle player;          // the player's object, found at creation

    // The growth at `level` under muscle cap `cap` (see above).
    static float NormalizedMuscleAmount(int32_t level, int32_t cap);

    void OnCreate() override;
    // OnLevelGenerated: takes the level's muscle cap.
    virtual void Setup(LevelConfig* levelConfig);
    // OnPlayerUpdateLevel: recomputes the growth and scales the player and the torso.
    virtual void UpdateMuscleScale(int32_t playerLevel);

    template <class T> static void DescribeBase(engine::TypeBuilder<T>& t) {
        t.Field("maxTransformScale", &PlayerMuscleControllerBase::maxTransformScale)
            .Field("maxTorsoScale", &PlayerMuscleControllerBase::maxTorsoScale)
            .Field("torso", &PlayerMuscleControllerBase::torso);
    }
};

}  // namespace game
