// The outcome of a throw on the real content: the base, the path, the collapse and the water.
#include "ScenarioRun.h"

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

constexpr int kTemplate = 0;  // the first level template, played without the tutorial

// Runs until the current run has stopped (its outcome resolved); returns the game time then.
double UntilStopped(ScenarioRun& run) {
    EXPECT_TRUE(run.RunUntil([&] { return !run.state().isPlayerMoving; }));
    return run->time();
}

double TimeOfFirst(engine::HeadlessRunner& run, const char* event, double after = -1.0) {
    for (const auto& e : run.trace())
        if (e.event == event && e.time > after) return e.time;
    return -1.0;
}

engine::Animator& AnimatorOf(game::PlayerController& p) { return *p.fsm->GetComponent<engine::Animator>(); }

}  // namespace

TEST(ThrowOutcomeScenario, AGoodThrowEndsOnTheBaseAndJumpsToTheNextSegmentWithInputBackAfterOnePointThreeSeconds) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.player().SetLevel(5);
    run.ThrowAtBarStep(kGoodThrow[kTemplate][0]);
    const double stopped = UntilStopped(run);
    EXPECT_EQ(run.state().throwResult, Result::onBase);
    EXPECT_EQ(run.segment(0).hp, 2);
    EXPECT_FALSE(run.state().throwInputEnabled);

    run->ClearTrace();
    run->Until("OnPlayerPositionResetted");
    EXPECT_NEAR(run->time() - stopped, 1.3, run->dt() + 1e-6);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    EXPECT_EQ(state.currentSplineIndex, 1);
    EXPECT_EQ(state.currentSpline.Get(), run.splines().GetSplineByIndex(1));
    EXPECT_EQ(state.percentage, 0.0);
    EXPECT_EQ(state.throwResult, Result::ND);
    EXPECT_TRUE(state.throwInputEnabled);
    EXPECT_EQ(run.Part<game::PlayerThrowOutcome>().lastPlayerLevel(), 11);  // 5, the level-1 enemy and the segment's "+5" gate on the way
    EXPECT_EQ(run.Part<game::PlayerThrowOutcome>().startCylinderTriggered(), run->world().FindObject("Base1")->FindChild("Node"));
    // The jump has landed on the next segment's start, facing along it.
    const engine::SplineSample start = state.currentSpline->EvaluateExact(0.0);
    EXPECT_LT(glm::length(p.transform().position() - start.position), 1e-3f);
    EXPECT_NEAR(glm::dot(p.transform().forward(), start.forward), 1.0f, 1e-3f);
    // The bar was shown empty when the reset began, 0.2 s after the stop.
    EXPECT_NEAR(TimeOfFirst(*run, "OnThrowBarUpdate") - stopped, 0.2, run->dt() + 1e-6);
}

TEST(ThrowOutcomeScenario, AShortThrowStaysOnThePathCostsAHitPointAndGivesInputBackWhereHeStands) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.ThrowAtBarStep(0);
    const double stopped = UntilStopped(run);
    EXPECT_EQ(run.state().throwResult, Result::onPath);
    EXPECT_EQ(run.segment(0).hp, 2);
    const engine::Vec3 where = run.player().transform().position();
    EXPECT_GT(where.z, 1.0f);

    run->ClearTrace();
    run->Until("OnPlayerPositionResetted");
    EXPECT_NEAR(run->time() - stopped, 0.2, run->dt() + 1e-6);
    EXPECT_EQ(run.player().transform().position(), where);
    EXPECT_EQ(run.state().throwResult, Result::ND);
    EXPECT_TRUE(run.state().throwInputEnabled);
    EXPECT_EQ(run.state().currentSplineIndex, 0);
}

TEST(ThrowOutcomeScenario, EnoughShortThrowsCollapseTheSegmentAndThePlayerFallsIntoTheWaterAndFails) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    for (int i = 0; i < 2; ++i) run->Run("throw 0; until OnPlayerPositionResetted");
    EXPECT_EQ(run.segment(0).hp, 1);

    run->ClearTrace();
    run.ThrowAtBarStep(0);
    const double stopped = UntilStopped(run);
    game::PathSegment& segment = run.segment(0);
    EXPECT_TRUE(segment.pathCollapsed);
    EXPECT_NEAR(TimeOfFirst(*run, "OnPathSegmentCollapse"), stopped, 1e-9);  // in the stopping frame
    ASSERT_FALSE(segment.fragments.empty());
    for (auto& f : segment.fragments) EXPECT_FALSE(f->GetComponent<engine::RigidBody>()->isKinematic);
    engine::RigidBody* body = run.player().GetComponent<engine::RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(AnimatorOf(run.player()).GetBool("falling"));

    const float fragmentY = segment.fragments[0]->transform().position().y;
    const float playerY = run.player().transform().position().y;
    run->Wait(0.25);
    EXPECT_FALSE(AnimatorOf(run.player()).GetBool("falling"));  // the reset turned it off...
    EXPECT_LT(run.player().transform().position().y, playerY);   // ...while he keeps falling
    EXPECT_LT(segment.fragments[0]->transform().position().y, fragmentY);
    EXPECT_FALSE(run.state().throwInputEnabled);

    run->Until("OnLevelFailed", 5);
    const auto failed = run->Events("OnLevelFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].args, nlohmann::json::array({scenario::SavedLevelWithoutTutorial(kTemplate), 0}));
    EXPECT_EQ(failed[0].time, TimeOfFirst(*run, "OnPlayerHitWater"));
    EXPECT_EQ(run.state().throwResult, Result::onPath);

    // The fragments are gone 2 s after the collapse; the failed level is not reset.
    run->RunUntilTime(stopped + 2.0 - 2 * run->dt());
    EXPECT_TRUE(segment.fragments[0]);
    run->RunUntilTime(stopped + 2.0 + 2 * run->dt());
    for (auto& f : segment.fragments) EXPECT_FALSE(f);
    EXPECT_TRUE(run->Events("OnPlayerPositionResetted").empty());
    EXPECT_FALSE(run.state().throwInputEnabled);
}

// Where the splash belongs: 0.3 ahead of the player as he is when the water reports him (he
// may still drift on within that frame).
const game::PlayerController* gFalling = nullptr;
engine::Vec3 gSplashAt{0.0f};
void NoteSplashPlace(float) { gSplashAt = gFalling->transform().position() + 0.3f * gFalling->transform().forward(); }

TEST(ThrowOutcomeScenario, AnOvershootFallsIntoTheWaterAndPutsHimBackAtTheSegmentStartWithTheLevelOfTheLastBase) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kTemplate));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.ThrowAtBarStep(kGoodThrow[kTemplate][0]);
    run->Until("OnPlayerPositionResetted");
    ASSERT_EQ(run.state().currentSplineIndex, 1);
    run->Run("throw 0; until OnPlayerPositionResetted");  // costs segment 1 a hit point
    ASSERT_EQ(run.segment(1).hp, 2);

    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    run->ClearTrace();
    const int32_t atBase = run.Part<game::PlayerThrowOutcome>().lastPlayerLevel();  // 7: the first segment's enemy and "+5" gate
    ASSERT_EQ(atBase, 7);
    run.ThrowAtBarStep(60);
    p.SetLevel(9);  // as if another gate had raised it on the way
    ASSERT_TRUE(run.RunUntil([&] { return state.throwResult == Result::inWater; }));
    EXPECT_TRUE(AnimatorOf(p).GetBool("falling"));
    EXPECT_FALSE(p.levelText->object().activeSelf());

    gFalling = &p;
    game::GameEvents::OnPlayerHitWater.Add(&NoteSplashPlace);
    run->Until("OnPlayerHitWater", 10);
    game::GameEvents::OnPlayerHitWater.Remove(&NoteSplashPlace);
    const auto hit = run->Events("OnPlayerHitWater");
    ASSERT_EQ(hit.size(), 1u);
    const float surface = hit[0].args.at(0).get<float>();
    EXPECT_EQ(surface, run->world().FindObject("Water")->transform().position().y);
    // The splash sits 0.1 below the surface, 0.3 ahead of him.
    engine::Object* splash = run->world().FindObject("WaterSplash");
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->GetComponent<engine::ParticleEffect>(), nullptr);
    const engine::Vec3 at = gSplashAt;
    EXPECT_NEAR(splash->transform().position().y, surface - 0.1f, 1e-5f);
    EXPECT_NEAR(splash->transform().position().x, at.x, 1e-4f);
    EXPECT_NEAR(splash->transform().position().z, at.z, 1e-4f);

    // 0.5 s later the run is resolved as a fall into the water (no hit point lost)...
    run->Wait(0.5);
    EXPECT_FALSE(state.isPlayerMoving);
    EXPECT_EQ(state.currentSpeed, 0.0f);
    EXPECT_EQ(state.throwResult, Result::inWater);
    EXPECT_EQ(run.segment(1).hp, 2);

    // ...and 0.2 s after that he stands at the segment's start, whole again.
    run->Until("OnPlayerPositionResetted");
    EXPECT_NEAR(run->time() - hit[0].time, 0.7, run->dt() + 1e-6);
    EXPECT_EQ(state.currentSplineIndex, 1);
    EXPECT_EQ(state.percentage, 0.0);
    EXPECT_LT(glm::length(p.transform().position() - run.splines().GetSplineByIndex(1)->EvaluateExact(0).position), 1e-4f);
    EXPECT_EQ(p.Level(), atBase);
    EXPECT_EQ(run->Events("OnPlayerUpdateLevel").back().args, nlohmann::json::array({atBase}));
    EXPECT_TRUE(p.levelText->object().activeSelf());
    EXPECT_FALSE(AnimatorOf(p).GetBool("falling"));
    EXPECT_EQ(run.segment(1).hp, 3);
    EXPECT_EQ(run.segment(1).shatterCounter, 0);
    EXPECT_EQ(state.throwResult, Result::ND);
    EXPECT_TRUE(state.throwInputEnabled);
    // Back inside the start base, which the next frames' contact makes the start again.
    run->Frames(2);
    EXPECT_EQ(run.Part<game::PlayerThrowOutcome>().startCylinderTriggered(), run->world().FindObject("Base1")->FindChild("Node"));

    // And the next good throw is resolved on the base as usual.
    run.ThrowAtBarStep(kGoodThrow[kTemplate][1]);
    run->Until("OnPlayerPositionResetted");
    EXPECT_EQ(state.currentSplineIndex, 2);
}

TEST(ThrowOutcomeScenario, AWholeLevelOfGoodThrowsReachesTheLastBase) {
    for (int t = 0; t < scenario::kTunedTemplateCount; ++t) {
        ScenarioRun run(scenario::SavedLevelWithoutTutorial(t));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        const int segments = run.splines().segmentCount();
        ASSERT_EQ(segments, static_cast<int>(kGoodThrow[t].size()));
        for (int s = 0; s < segments; ++s) {
            run.PlaySegment(t, s);
            ASSERT_EQ(run.state().currentSplineIndex, s + 1) << "template " << t << " segment " << s;
        }
        // One hit point per throw ended on the segment: two where a stronger enemy knocked
        // him back.
        for (int s = 0; s < segments; ++s)
            EXPECT_EQ(run.segment(s).hp, scenario::ReleaseAfterKnockback(t, s) >= 0 ? 1 : 2) << t << " " << s;
        EXPECT_FALSE(run.state().currentSpline);
        EXPECT_TRUE(run->Events("OnPlayerHitWater").empty());
    }
}
