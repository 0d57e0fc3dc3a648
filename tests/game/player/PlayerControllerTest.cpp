// The player's rules that need no level: slope and terrain factors, the base bookkeeping, the
// stop rule and the motion past the end of a spline. The throw loop on real content is in
// tests/game/scenario.
#include "game/player/PlayerController.h"

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/spline/Spline.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"
#include "game/track/SplinesManager.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using game::PlayerController;
using game::TerrainType;
using Result = game::PlayerController::ThrowResult;

namespace {

// One frame at 60 a second. Frame counts and distances in these tests are derived from it.
constexpr float kDt = 1.0f / 60.0f;

// One straight segment rising at `pitch` degrees along +z, and the player set up on it.
struct Rig {
    testsupport::TestSession reg;
    PlayerController* player = nullptr;
    engine::Animator* animator = nullptr;
    engine::ParticleEffect* mud = nullptr;
    engine::TextLabel* label = nullptr;
    engine::Object* base0 = nullptr;
    engine::Object* base1 = nullptr;

    // The segment is a slope of the given length, so its rise is length × sin and its run length ×
    // cos. With pitch 10 and length 20 it climbs about 3.47 over 19.7. The player is a separate
    // object beside the path, not a child of it.
    explicit Rig(float pitch = 0.0f, float length = 20.0f) {
        engine::World& w = reg.world;
        w.BeginLoad();
        engine::Object& path = w.CreateObject("Path");
        path.AddComponent<game::SplinesManager>();
        engine::Object& seg = w.CreateObject("Segment", &path);
        const float rad = pitch * engine::math::kDegToRad;
        seg.AddComponent<engine::Spline>().SetLocalPoints(
            {{0, 0, 0}, {0, length * std::sin(rad), length * std::cos(rad)}});
        seg.AddComponent<game::PathSegment>();
        base0 = &w.CreateObject("Base0Node");
        base1 = &w.CreateObject("Base1Node");

        engine::Object& p = w.CreateObject("Player");
        player = &p.AddComponent<PlayerController>();
        engine::Object& model = w.CreateObject("Model", &p);
        animator = &model.AddComponent<engine::Animator>();
        model.AddComponent<game::Fsm>();
        engine::Object& splat = w.CreateObject("MudSplat", &p);
        // Starts inactive so that the creation test can see the player switch it on.
        splat.SetActive(false);
        mud = &splat.AddComponent<engine::ParticleEffect>();
        // Without this, being switched on could start the effect by itself, and the tests could
        // not tell that from the player starting it.
        mud->playOnEnable = false;
        player->mudSplatParticle = mud;
        label = &w.CreateObject("LevelText", &p).AddComponent<engine::TextLabel>();
        player->levelText = label;
        w.EndLoad();
        // This frame has to run before the level is announced, since the set-up raised by the next
        // line relies on what is found here.
        engine::RunFrame(w, kDt);  // first frames: the driver is found
        game::GameEvents::OnLevelGenerated.Raise(nullptr);
    }
    void Frame() { engine::RunFrame(reg.world, kDt); }
    // Read from the tuning record, so the slope test holds whatever value the record carries.
    float c() { return reg.asset().climbSpeedMultiplier; }
};

}  // namespace

TEST(PlayerController, CreationTakesTheTuningRecordAndSwitchesTheMudEffectOn) {
    Rig r;
    EXPECT_EQ(r.player->playerConfig.minMaxSpeed, r.reg.asset().playerConfig.minMaxSpeed);
    EXPECT_EQ(r.player->playerConfig.throwTimerFillDuration, 1.0f);
    EXPECT_TRUE(r.mud->object().activeSelf());
    EXPECT_FALSE(r.mud->isPlaying());
}

TEST(PlayerController, SetUpPlacesHimAtTheStartOfTheFirstSegmentFacingAlongIt) {
    // A level segment starting at the origin, so the expected position is zero and the expected
    // facing is exactly +z.
    Rig r(0.0f);
    EXPECT_EQ(r.player->currentSpline.Get(), r.reg.world.Service<game::SegmentRegistry>().GetSplineByIndex(0));
    EXPECT_EQ(r.player->percentage, 0.0);
    EXPECT_NEAR(glm::length(r.player->transform().position()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(r.player->transform().forward(), engine::math::kForward), 1.0f, 1e-5f);
}

TEST(PlayerController, SlopeFactorRunsFromCUphillToCPlusOneDownhill) {
    struct Case { float pitch; float offset; };  // the factor is c + offset
    // The offset is 0.5 - pitch / 20, held between 0 and 1. A pitch of 5 gives 0.5 - 0.25 = 0.25
    // and -5 gives 0.75. The slopes of 25 and -30 lie beyond the ±10 limits and must give the same
    // as 10 and -10.
    const Case cases[] = {{10, 0.0f}, {25, 0.0f}, {5, 0.25f}, {0, 0.5f}, {-5, 0.75f}, {-10, 1.0f}, {-30, 1.0f}};
    for (const Case& k : cases) {
        // The pitch is built into the spline's points, so each case needs its own rig.
        Rig r(k.pitch);
        r.player->UpdateClimbSpeedMultiplier();
        EXPECT_NEAR(r.player->climbSpeedMultiplier, r.c() + k.offset, 1e-4f) << k.pitch << "°";
    }
}

TEST(PlayerController, TerrainSwitchesItsAnimationAndFactorAndLeavingAnyTerrainIsNormalGround) {
    Rig r;
    r.player->HandleTerrainChanged(TerrainType::ice, true);
    EXPECT_TRUE(r.animator->GetBool("slide"));
    EXPECT_EQ(r.player->terrainTypeMultiplier, 1.5f);
    EXPECT_EQ(r.player->currentTerrainType, TerrainType::ice);

    // Mud is entered without leaving the ice first, as when two areas overlap. The factor and the
    // type are replaced by those of the newer terrain.
    r.player->HandleTerrainChanged(TerrainType::mud, true);
    EXPECT_TRUE(r.animator->GetBool("mudWalk"));
    EXPECT_EQ(r.player->terrainTypeMultiplier, 0.5f);
    EXPECT_EQ(r.player->currentTerrainType, TerrainType::mud);

    // Leaving the ice while still on mud: normal ground all the same (the last report wins).
    r.player->HandleTerrainChanged(TerrainType::ice, false);
    EXPECT_FALSE(r.animator->GetBool("slide"));
    // Only the flag of the terrain that was left is cleared, so the mud walk stays on although the
    // factor and the type are back to normal.
    EXPECT_TRUE(r.animator->GetBool("mudWalk"));
    EXPECT_EQ(r.player->terrainTypeMultiplier, 1.0f);
    EXPECT_EQ(r.player->currentTerrainType, TerrainType::normal);

    // The second exit clears the remaining flag, so after both reports no terrain animation is
    // left on.
    r.player->HandleTerrainChanged(TerrainType::mud, false);
    EXPECT_FALSE(r.animator->GetBool("mudWalk"));
}

TEST(PlayerController, OnMudTheSplashPlaysWhileHeMovesAndStopsWhenHeStands) {
    Rig r;
    r.player->HandleTerrainChanged(TerrainType::mud, true);
    // The speed is written directly and the update called by hand. No frame runs, so nothing else
    // can change the speed in between.
    r.player->currentSpeed = 3.0f;
    r.player->UpdateCurrentTerrainTypeParticle();
    EXPECT_TRUE(r.mud->isPlaying());
    r.player->currentSpeed = 0.0f;
    r.player->UpdateCurrentTerrainTypeParticle();
    EXPECT_FALSE(r.mud->isPlaying());
    // Off the mud the effect is left as it is.
    r.player->currentSpeed = 3.0f;
    // Starts the splash again while still on mud, so there is a playing effect to leave behind
    // when the terrain changes.
    r.player->UpdateCurrentTerrainTypeParticle();
    r.player->HandleTerrainChanged(TerrainType::mud, false);
    r.player->currentSpeed = 0.0f;
    r.player->UpdateCurrentTerrainTypeParticle();
    // Standing still stops the splash only while the terrain is mud. Here the terrain was normal
    // at the last update, so the effect is not touched.
    EXPECT_TRUE(r.mud->isPlaying());
}

TEST(PlayerController, TheFirstBaseIsTheStartAndEveryLaterOneTheTarget) {
    Rig r;
    r.player->HandleCylinderEnter(*r.base0);
    EXPECT_EQ(r.player->startCylinderTriggered.Get(), r.base0);
    EXPECT_FALSE(r.player->targetCylinderTriggered);
    // No target is set yet, so the exit has nothing to judge and the result stays ND.
    r.player->HandleCylinderExit();  // leaving the start base changes nothing
    EXPECT_EQ(r.player->throwResult, Result::ND);
    // The start is already taken, so this base goes to the target and the start must keep its
    // value.
    r.player->HandleCylinderEnter(*r.base1);
    EXPECT_EQ(r.player->startCylinderTriggered.Get(), r.base0);
    EXPECT_EQ(r.player->targetCylinderTriggered.Get(), r.base1);
}

TEST(PlayerController, LeavingTheTargetBaseIsTheWaterUnlessKnockedBackOrInTheMinigame) {
    {
        Rig r;
        r.player->HandleCylinderEnter(*r.base0);
        r.player->HandleCylinderEnter(*r.base1);
        // A knock-back clears the target, but the result stays ND, because being pushed off a base
        // is not a failed throw.
        r.player->isKnockback = true;
        r.player->HandleCylinderExit();
        EXPECT_FALSE(r.player->targetCylinderTriggered);
        EXPECT_EQ(r.player->throwResult, Result::ND);
    }
    {
        Rig r;
        r.player->HandleCylinderEnter(*r.base0);
        r.player->HandleCylinderEnter(*r.base1);
        // In the minigame the exit is ignored altogether: unlike the knock-back case, the target
        // is kept as well.
        r.player->isMinigame = true;
        r.player->HandleCylinderExit();
        EXPECT_TRUE(r.player->targetCylinderTriggered);
        EXPECT_EQ(r.player->throwResult, Result::ND);
    }
    {
        Rig r;
        r.player->HandleCylinderEnter(*r.base0);
        // The throw comes before the target base is entered, as in play, so a run is under way
        // whose timer the exit can move.
        r.player->ThrowPlayer(1.0f);
        r.player->HandleCylinderEnter(*r.base1);
        r.player->HandleCylinderExit();
        EXPECT_EQ(r.player->throwResult, Result::inWater);
        EXPECT_FALSE(r.player->targetCylinderTriggered);
        EXPECT_TRUE(r.animator->GetBool("falling"));
        EXPECT_FALSE(r.label->object().activeSelf());
        // The timer is moved to one second before its end, so the run lasts exactly one more
        // second whatever its full length is.
        EXPECT_EQ(r.player->moveTimerElapsed, r.player->moveTimer - 1.0f);
    }
}

TEST(PlayerController, ARunStopsOnTheFrameItsSpeedReachesZeroExceptOnTheWayIntoTheWater) {
    // The fixture's curve falls linearly from 1 to 0 over the run.
    for (bool inWater : {false, true}) {
        Rig r;
        // A throw of strength 0 still gives a run, the shortest one used here: 0.5 s, or 30
        // frames.
        r.player->ThrowPlayer(0.0f);  // 0.5 s
        if (inWater) r.player->throwResult = Result::inWater;
        int frames = 0;
        // The limit of 60 frames is twice the length of the run. The case on the way into the
        // water does not stop by itself and ends through this limit.
        while (r.player->isPlayerMoving && frames < 60) {
            r.Frame();
            ++frames;
        }
        if (inWater) {
            // The speed has been at zero since the run's time was up, yet he still counts as
            // moving, so the stop rule must look at the result and not only at the speed.
            EXPECT_TRUE(r.player->isPlayerMoving);
            EXPECT_EQ(r.player->currentSpeed, 0.0f);
        } else {
            EXPECT_EQ(frames, 30);  // 0.5 s at 60 frames a second
            EXPECT_EQ(r.player->throwResult, Result::onPath);
            // The registry is read with no further frame in between, so the throw has to be
            // resolved in the frame that stopped the run.
            EXPECT_EQ(r.reg.world.Service<game::SegmentRegistry>().segment(0)->hp, 2);  // resolved that frame
        }
    }
}

TEST(PlayerController, PastTheEndOfTheSplineHeGoesStraightOnAndSinksOnlyIntoTheWater) {
    for (bool inWater : {false, true}) {
        // The segment is level, so going straight on does not change y, and any change in height
        // comes from sinking alone.
        Rig r(0.0f, 5.0f);
        r.player->percentage = 1.0;
        // Setting the percentage does not move him by itself. This puts him at the end of the
        // spline before the throw and before the first position is read.
        r.player->PositionPlayerOnPath(false);
        r.player->ThrowPlayer(1.0f);
        if (inWater) r.player->throwResult = Result::inWater;
        engine::Vec3 before = r.player->transform().position();
        r.Frame();
        engine::Vec3 after = r.player->transform().position();
        // The speed is read after the frame, so the distance has to match the speed computed in
        // that same frame, not the one before it.
        EXPECT_NEAR(after.z - before.z, r.player->currentSpeed * kDt, 1e-4f);
        EXPECT_NEAR(after.x, before.x, 1e-5f);
        // Both cases move forward alike. Only the inWater result adds the downward step of
        // kSinkSpeed × kDt for the frame.
        EXPECT_NEAR(after.y - before.y, inWater ? -PlayerController::kSinkSpeed * kDt : 0.0f, 1e-5f);
    }
}
