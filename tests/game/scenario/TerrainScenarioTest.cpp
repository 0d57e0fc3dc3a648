// Ice and mud patches on the real content change the player's speed and walk.
#include "ScenarioRun.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "game/character/Fsm.h"
#include "game/core/GameDesign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using game::TerrainType;

namespace {

struct Frame {
    float speed;
    TerrainType terrain;
    float factor;
    bool slide, mudWalk, splashing;
};

// Plays good throws up to `segment` of template `t`, then throws well on it and records every
// frame of that run. With `withoutPatch`, the named patch is switched off first.
std::vector<Frame> RunOver(int t, int segment, const char* patch, bool withoutPatch, float* designFactor) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(t));
    EXPECT_TRUE(run.loaded());
    run->Frames(2);
    run.PlayToSegment(t, segment);
    EXPECT_EQ(run.state().currentSplineIndex, segment);
    engine::Object* volume = run->world().FindObject(patch);
    EXPECT_NE(volume, nullptr);
    if (withoutPatch) volume->SetActive(false);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    if (designFactor) {
        TerrainType type = std::string(patch).rfind("Ice", 0) == 0 ? TerrainType::ice : TerrainType::mud;
        *designFactor = run.session().TerrainSpeedMultiplier(type);
    }
    auto& animator = *p.fsm->GetComponent<engine::Animator>();
    auto& splash = *run.Part<game::PlayerRun>().mudSplatParticle;
    std::vector<Frame> frames;
    run.ThrowAtBarStep(kGoodThrow[t][segment]);
    do {
        frames.push_back({state.currentSpeed, state.currentTerrainType, run.Part<game::PlayerRun>().terrainTypeMultiplier(), animator.GetBool("slide"),
                          animator.GetBool("mudWalk"), splash.isPlaying()});
        run->Frame();
    } while (state.isPlayerMoving && frames.size() < 600);
    return frames;
}

void CheckPatch(int t, int segment, const char* patch, TerrainType type) {
    SCOPED_TRACE(patch);
    float factor = 0;
    const std::vector<Frame> on = RunOver(t, segment, patch, false, &factor);
    const std::vector<Frame> off = RunOver(t, segment, patch, true, nullptr);
    ASSERT_NE(factor, 1.0f);

    std::size_t enter = 0, leave = 0;
    for (std::size_t i = 0; i < on.size(); ++i) {
        if (!enter && on[i].terrain == type) enter = i;
        if (enter && !leave && on[i].terrain == TerrainType::normal) leave = i;
    }
    ASSERT_GT(enter, 0u) << "never entered";
    ASSERT_GT(leave, enter) << "never left";
    // Up to the patch both runs are the same; on entering, the speed takes the design factor.
    for (std::size_t i = 0; i < enter; ++i) EXPECT_EQ(on[i].speed, off[i].speed) << i;
    EXPECT_NEAR(on[enter].speed / off[enter].speed, factor, 1e-4f);
    for (std::size_t i = enter; i < leave; ++i) {
        EXPECT_EQ(on[i].factor, factor) << i;
        EXPECT_EQ(on[i].slide, type == TerrainType::ice) << i;
        EXPECT_EQ(on[i].mudWalk, type == TerrainType::mud) << i;
    }
    if (type == TerrainType::mud) {
        // Bursts repeat while he wades (a frame's gap between two is allowed) and the last
        // one dies out after he has left: nothing splashes on dry ground for good.
        std::size_t splashing = 0;
        for (std::size_t i = enter + 1; i < leave; ++i) splashing += on[i].splashing;
        EXPECT_GE(splashing + 2, leave - enter - 1) << "splashing through the mud";
        bool stopped = false;
        for (std::size_t i = leave; i < on.size(); ++i) stopped = stopped || !on[i].splashing;
        EXPECT_TRUE(stopped) << "the splash ends on dry ground (" << on.size() - leave << " frames after the mud)";
    }
    // Leaving it is normal ground again.
    EXPECT_EQ(on[leave].factor, 1.0f);
    EXPECT_FALSE(on[leave].slide);
    EXPECT_FALSE(on[leave].mudWalk);
    for (const Frame& f : off) EXPECT_EQ(f.terrain, TerrainType::normal);
}

}  // namespace

TEST(TerrainScenario, IceSpeedsHimUpAndSlidesUntilHeLeavesIt) { CheckPatch(0, 2, "IcePatch0", TerrainType::ice); }

TEST(TerrainScenario, MudSlowsHimDownWadingAndSplashing) { CheckPatch(1, 1, "MudPatch0", TerrainType::mud); }
