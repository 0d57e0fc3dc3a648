// The run along a segment, without content files: the set-up, the slope and terrain factors,
// the mud effect, the stop rule and the motion past the end of a spline. The throw loop on
// real content is in tests/game/scenario.
#include "game/player/PlayerRun.h"

#include "game/player/SegmentRig.h"

#include <gtest/gtest.h>

using game::TerrainType;
using playertest::kDt;
using playertest::Rig;
using Result = game::ThrowResult;

TEST(PlayerRun, AtCreationTheRecordTakesTheTuningAndTheMudEffectIsSwitchedOn) {
    Rig r;
    EXPECT_EQ(r.state->playerConfig.minMaxSpeed, r.reg.asset().playerConfig.minMaxSpeed);
    EXPECT_EQ(r.state->playerConfig.throwTimerFillDuration, 1.0f);
    EXPECT_TRUE(r.mud->object().activeSelf());
    EXPECT_FALSE(r.mud->isPlaying());
}

TEST(PlayerRun, SetUpPlacesHimAtTheStartOfTheFirstSegmentFacingAlongIt) {
    Rig r(0.0f);
    EXPECT_EQ(r.state->currentSpline.Get(), r.reg.world.Service<game::SegmentRegistry>().GetSplineByIndex(0));
    EXPECT_EQ(r.state->percentage, 0.0);
    EXPECT_NEAR(glm::length(r.player->transform().position()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(r.player->transform().forward(), engine::math::kForward), 1.0f, 1e-5f);
}

TEST(PlayerRun, SlopeFactorRunsFromCUphillToCPlusOneDownhill) {
    struct Case { float pitch; float offset; };  // the factor is c + offset
    const Case cases[] = {{10, 0.0f}, {25, 0.0f}, {5, 0.25f}, {0, 0.5f}, {-5, 0.75f}, {-10, 1.0f}, {-30, 1.0f}};
    for (const Case& k : cases) {
        Rig r(k.pitch);
        r.run->UpdateClimbSpeedMultiplier();
        EXPECT_NEAR(r.run->climbSpeedMultiplier(), r.c() + k.offset, 1e-4f) << k.pitch << "°";
    }
}

TEST(PlayerRun, TerrainSwitchesItsAnimationAndFactorAndLeavingAnyTerrainIsNormalGround) {
    Rig r;
    r.run->HandleTerrainChanged(TerrainType::ice, true);
    EXPECT_TRUE(r.animator->GetBool("slide"));
    EXPECT_EQ(r.run->terrainTypeMultiplier(), 1.5f);
    EXPECT_EQ(r.state->currentTerrainType, TerrainType::ice);

    r.run->HandleTerrainChanged(TerrainType::mud, true);
    EXPECT_TRUE(r.animator->GetBool("mudWalk"));
    EXPECT_EQ(r.run->terrainTypeMultiplier(), 0.5f);
    EXPECT_EQ(r.state->currentTerrainType, TerrainType::mud);

    // Leaving the ice while still on mud: normal ground all the same (the last report wins).
    r.run->HandleTerrainChanged(TerrainType::ice, false);
    EXPECT_FALSE(r.animator->GetBool("slide"));
    EXPECT_TRUE(r.animator->GetBool("mudWalk"));
    EXPECT_EQ(r.run->terrainTypeMultiplier(), 1.0f);
    EXPECT_EQ(r.state->currentTerrainType, TerrainType::normal);

    r.run->HandleTerrainChanged(TerrainType::mud, false);
    EXPECT_FALSE(r.animator->GetBool("mudWalk"));
}

TEST(PlayerRun, OnMudTheSplashPlaysWhileHeMovesAndStopsWhenHeStands) {
    Rig r;
    r.run->HandleTerrainChanged(TerrainType::mud, true);
    r.state->currentSpeed = 3.0f;
    r.run->UpdateCurrentTerrainTypeParticle();
    EXPECT_TRUE(r.mud->isPlaying());
    r.state->currentSpeed = 0.0f;
    r.run->UpdateCurrentTerrainTypeParticle();
    EXPECT_FALSE(r.mud->isPlaying());
    // Off the mud the effect is left as it is.
    r.state->currentSpeed = 3.0f;
    r.run->UpdateCurrentTerrainTypeParticle();
    r.run->HandleTerrainChanged(TerrainType::mud, false);
    r.state->currentSpeed = 0.0f;
    r.run->UpdateCurrentTerrainTypeParticle();
    EXPECT_TRUE(r.mud->isPlaying());
}

TEST(PlayerRun, ARunStopsOnTheFrameItsSpeedReachesZeroExceptOnTheWayIntoTheWater) {
    // The fixture's curve falls linearly from 1 to 0 over the run.
    for (bool inWater : {false, true}) {
        Rig r;
        r.run->ThrowPlayer(0.0f);  // 0.5 s
        if (inWater) r.state->throwResult = Result::inWater;
        int frames = 0;
        while (r.state->isPlayerMoving && frames < 60) {
            r.Frame();
            ++frames;
        }
        if (inWater) {
            EXPECT_TRUE(r.state->isPlayerMoving);
            EXPECT_EQ(r.state->currentSpeed, 0.0f);
        } else {
            EXPECT_EQ(frames, 30);  // 0.5 s at 60 frames a second
            EXPECT_EQ(r.state->throwResult, Result::onPath);
            EXPECT_EQ(r.reg.world.Service<game::SegmentRegistry>().segment(0)->hp, 2);  // resolved that frame
        }
    }
}

TEST(PlayerRun, PastTheEndOfTheSplineHeGoesStraightOnAndSinksOnlyIntoTheWater) {
    for (bool inWater : {false, true}) {
        Rig r(0.0f, 5.0f);
        r.state->percentage = 1.0;
        r.run->PositionPlayerOnPath(false);
        r.run->ThrowPlayer(1.0f);
        if (inWater) r.state->throwResult = Result::inWater;
        engine::Vec3 before = r.player->transform().position();
        r.Frame();
        engine::Vec3 after = r.player->transform().position();
        EXPECT_NEAR(after.z - before.z, r.state->currentSpeed * kDt, 1e-4f);
        EXPECT_NEAR(after.x, before.x, 1e-5f);
        EXPECT_NEAR(after.y - before.y, inWater ? -game::PlayerRun::kSinkSpeed * kDt : 0.0f, 1e-5f);
    }
}
