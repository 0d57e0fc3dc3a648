// Fights on the real content: the fight table against the enemy on the first segment, the
// knock-back and the run resolved where it ends, the knock-out, hazards, alternating punches,
// and the enemies brought back by a fall into the water.
#include "ScenarioRun.h"

#include "engine/anim/Animator.h"
#include "engine/physics/RigidBody.h"
#include "engine/spline/Spline.h"
#include "game/character/EnemyController.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

game::EnemyController& Enemy(ScenarioRun& run, const char* name) {
    engine::Object* o = run->world().FindObject(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<game::EnemyController>();
}

// The sideways part of an enemy's flight along his own right axis (his bones all move alike),
// or 0 while he stands.
float SidewaysFlight(const game::EnemyController& e) {
    if (!e.fsm->isRagdoll()) return 0.0f;
    return glm::dot(e.fsm->bonesRbs.front()->velocity(), e.fsm->transform().right());
}

double TimeOf(ScenarioRun& run, const char* event) {
    auto events = run->Events(event);
    return events.empty() ? -1.0 : events.front().time;
}

}  // namespace

TEST(FightScenario, TheFightTableAgainstTheEnemyOnTheFirstSegment) {
    enum class Then { punch, knockback, knockout };
    struct Case {
        const char* what;
        int player, enemy, damage;
        bool instantGameover, levelZeroGameover;
        int after;
        Then then;
        bool enemyPushed;
    };
    const Case cases[] = {
        {"a tie goes to the player", 4, 4, 3, false, true, 8, Then::punch, true},
        {"a weaker enemy", 9, 2, 3, false, true, 11, Then::punch, true},
        {"a stronger enemy takes three levels", 4, 10, 3, false, true, 1, Then::knockback, true},
        {"down to nothing leaves level 1", 4, 10, 5, false, false, 1, Then::knockback, true},
        {"down to nothing knocks him out", 4, 10, 5, false, true, 0, Then::knockout, true},
        {"instant game over", 40, 50, 1, true, false, 0, Then::knockout, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        game::PlayerController& p = run.player();
        game::PlayerState& state = run.state();
        p.SetLevel(c.player);
        state.playerConfig.strongerEnemyDamage = c.damage;
        state.playerConfig.instantGameover = c.instantGameover;
        state.playerConfig.isLevelZeroGameover = c.levelZeroGameover;
        game::EnemyController& e = Enemy(run, "Enemy0_0");
        e.SetLevel(c.enemy);
        const float delay = state.playerConfig.punchHitDelay;
        ASSERT_GT(delay, 0.0f);

        run->ClearTrace();
        run.ThrowAtBarStep(kGoodThrow[0][0]);
        run->Until("OnEnemyGetHit");
        const double contact = run->time();
        EXPECT_EQ(p.Level(), c.after) << "the level changes at the contact";
        ASSERT_EQ(state.hittedEnemies.size(), 1u);
        EXPECT_EQ(state.hittedEnemies[0].Get(), &e);
        EXPECT_EQ(run.Part<game::PlayerFight>().hitbox()->object().activeSelf(), c.then == Then::punch) << "the hit box is off from the hit on";

        run->RunUntilTime(contact + delay - 2 * run->dt());
        EXPECT_TRUE(run->Events("OnPlayerUpdateLevel").empty()) << "the display waits for the punch";
        EXPECT_FALSE(e.fsm->isRagdoll());
        run->RunUntilTime(contact + delay + run->dt());
        EXPECT_NEAR(TimeOf(run, "OnPlayerUpdateLevel") - contact, delay, run->dt() + 1e-6);
        EXPECT_EQ(e.fsm->isRagdoll(), c.enemyPushed);
        if (c.then == Then::punch) {
            EXPECT_GT(SidewaysFlight(e), 0.5f) << "punched to his right";
        } else if (c.enemyPushed) {
            EXPECT_NEAR(SidewaysFlight(e), 0.0f, 1e-3f) << "pushed frontally";
        }

        if (c.then == Then::knockback) {
            EXPECT_TRUE(state.isKnockback);
            EXPECT_FALSE(state.isPlayerMoving);
            const engine::Vec3 from = p.transform().position(), back = -p.transform().forward();
            run->Wait(0.5);
            // (measured from a frame into the move)
            EXPECT_LT(glm::length(p.transform().position() - (from + 0.7f * back)), 0.01f) << "0.7 units back";
            EXPECT_FALSE(state.isKnockback);
            EXPECT_TRUE(run.Part<game::PlayerFight>().hitbox()->object().activeSelf());
            EXPECT_EQ(state.throwResult, Result::onPath) << "the run is resolved where he stands";
            EXPECT_EQ(run.segment(0).hp, 2);
            run->Until("OnPlayerPositionResetted", 1.0);
            EXPECT_TRUE(state.throwInputEnabled);
            EXPECT_TRUE(run->Events("OnLevelFailed").empty());
        } else if (c.then == Then::knockout) {
            EXPECT_TRUE(state.isKnockback);
            EXPECT_FALSE(p.levelText->object().activeSelf());
            run->Until("OnLevelFailed", 2.0);
            EXPECT_NEAR(run->time() - contact, delay + 0.8, run->dt() + 1e-6);
            EXPECT_TRUE(run->Events("OnLevelCompleted").empty());
        } else {
            EXPECT_FALSE(state.isKnockback);
            EXPECT_TRUE(state.isPlayerMoving) << "a punch does not stop the run";
            run->Until("OnPlayerPositionResetted");
            EXPECT_EQ(state.currentSplineIndex, 1);
        }
    }
}

TEST(FightScenario, AHazardKnocksHimBackWithoutLevelLossAndTheRunEndsWhereHeStands) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    run.ThrowAtBarStep(kGoodThrow[0][0]);
    run->Wait(0.2);  // under way, before the enemy
    ASSERT_TRUE(state.isPlayerMoving);
    ASSERT_TRUE(state.hittedEnemies.empty());
    const int level = p.Level();
    game::GameEvents::OnHazardGetHit.Raise();  // as a hazard raises it when he touches it
    EXPECT_TRUE(state.isKnockback) << "at once";
    EXPECT_FALSE(state.isPlayerMoving);
    const engine::Vec3 from = p.transform().position();
    const engine::Spline& spline = *run.splines().GetSplineByIndex(0);
    const double fromPercent = spline.Project(from);
    run->Wait(0.5);
    // A hazard's knock-back goes back along the path, 0.7 units where nothing else reaches him.
    const double back = (fromPercent - spline.Project(p.transform().position())) * spline.Length();
    EXPECT_NEAR(back, 0.7, 0.02);
    EXPECT_LT(glm::length(p.transform().position() - spline.EvaluateExact(spline.Project(p.transform().position())).position), 1e-3f)
        << "on the path";
    EXPECT_EQ(p.Level(), level);
    EXPECT_EQ(state.throwResult, Result::onPath);
    EXPECT_EQ(run.segment(0).hp, 2);
    EXPECT_DOUBLE_EQ(state.percentage, run.splines().GetSplineByIndex(0)->Project(p.transform().position()));
    run->Until("OnPlayerPositionResetted", 1.0);
    EXPECT_TRUE(state.throwInputEnabled);
    EXPECT_EQ(state.currentSplineIndex, 0);
}

TEST(FightScenario, AHitWithNoRunUnderWayEndsNoRun) {
    // A hazard reaching a base where he waits, or hitting him between a landing and its reset:
    // he is knocked back, but there is no run to end, so no segment loses a hit point and no
    // second reset moves him on; the base he set out from is still no target.
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();

    const engine::Vec3 waiting = p.transform().position();
    game::GameEvents::OnHazardGetHit.Raise();
    EXPECT_TRUE(state.isKnockback);
    EXPECT_EQ(run->Until("OnPlayerPositionResetted", 1.5), engine::StepResult::TimedOut) << "nothing to reset";
    EXPECT_FALSE(state.isKnockback);
    EXPECT_LT(glm::length(p.transform().position() - (waiting - 0.7f * p.transform().forward())), 1e-3f);
    EXPECT_EQ(run.segment(0).hp, 3);
    EXPECT_TRUE(state.throwInputEnabled);
    EXPECT_EQ(state.throwResult, Result::ND);

    run.ThrowAtBarStep(kGoodThrow[0][0]);
    ASSERT_TRUE(run.RunUntil([&] { return state.throwResult == Result::onBase; }))
        << int(state.throwResult) << " moving " << state.isPlayerMoving << " input " << state.throwInputEnabled << " idx " << state.currentSplineIndex << " pct " << state.percentage;
    game::GameEvents::OnHazardGetHit.Raise();
    ASSERT_EQ(run->Until("OnPlayerPositionResetted", 3.0), engine::StepResult::Done);
    EXPECT_EQ(state.currentSplineIndex, 1) << "the landing's reset, once";
    EXPECT_EQ(run->Until("OnPlayerPositionResetted", 1.5), engine::StepResult::TimedOut);
    EXPECT_EQ(state.currentSplineIndex, 1);
    EXPECT_EQ(run.segment(0).hp, 2) << "only the landing costs a hit point";
    EXPECT_TRUE(state.throwInputEnabled);
}

TEST(FightScenario, PunchesAlternateRightAndLeftAcrossEnemies) {
    // Template 1: one enemy on segment 0, two on segment 1, all weaker than he is by then.
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    std::vector<float> sides;
    auto punched = [&](const char* name) {
        game::EnemyController& e = Enemy(run, name);
        ASSERT_TRUE(run.RunUntil([&] { return e.fsm->isRagdoll(); }, 5.0)) << name;
        run->Frame();  // a physics step with the impulse
        sides.push_back(SidewaysFlight(e));
    };
    run.ThrowAtBarStep(kGoodThrow[1][0]);
    punched("Enemy0_0");
    run->Until("OnPlayerPositionResetted");
    run.ThrowAtBarStep(kGoodThrow[1][1]);
    punched("Enemy1_0");
    punched("Enemy1_1");
    ASSERT_EQ(sides.size(), 3u);
    EXPECT_GT(sides[0], 0.5f) << "right";
    EXPECT_LT(sides[1], -0.5f) << "left";
    EXPECT_GT(sides[2], 0.5f) << "right again";
    EXPECT_EQ(run.player().fsm->nextPunchDir, game::Fsm::PunchDir::left);
}

TEST(FightScenario, AFallIntoTheWaterBringsBackEveryEnemyMetSinceTheLastBase) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.PlaySegment(1, 0);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    ASSERT_EQ(state.currentSplineIndex, 1);
    EXPECT_TRUE(state.hittedEnemies.empty()) << "cleared on the base";
    const int atBase = p.Level();
    game::EnemyController& first = Enemy(run, "Enemy1_0");
    game::EnemyController& second = Enemy(run, "Enemy1_1");
    second.hideLevelText = true;
    // The stronger enemy just past the next base would stop the overshoot.
    run->world().FindObject("Enemy2_0")->SetActive(false);
    const engine::Vec3 firstAt = first.transform().position(), secondAt = second.transform().position();

    run.ThrowAtBarStep(60);  // through both of them and off the base into the water
    ASSERT_TRUE(run.RunUntil([&] { return state.throwResult == Result::inWater; }, 10.0));
    EXPECT_EQ(state.hittedEnemies.size(), 2u);
    EXPECT_GT(p.Level(), atBase);
    run->Until("OnPlayerHitWater");
    run->Wait(2.0);  // long enough for both to have vanished, had the reset not come first
    ASSERT_GE(run->Events("OnPlayerPositionResetted").size(), 1u);
    EXPECT_EQ(p.Level(), atBase);
    for (game::EnemyController* e : {&first, &second}) {
        SCOPED_TRACE(e->object().name());
        EXPECT_TRUE(e->object().activeSelf());
        EXPECT_FALSE(e->fsm->isRagdoll());
        EXPECT_TRUE(e->hurtbox->object().activeSelf());
    }
    EXPECT_EQ(first.transform().position(), firstAt);
    EXPECT_EQ(second.transform().position(), secondAt);
    EXPECT_TRUE(first.levelText->object().activeSelf());
    EXPECT_FALSE(second.levelText->object().activeSelf()) << "hideLevelText";
    EXPECT_EQ(state.hittedEnemies.size(), 2u) << "the list is not cleared by the water";

    // And they are met again: the next good throw punches both.
    run->ClearTrace();
    run.ThrowAtBarStep(kGoodThrow[1][1]);
    run->Until("OnPlayerPositionResetted");
    EXPECT_EQ(state.currentSplineIndex, 2);
    const auto hits = run->Events("OnEnemyGetHit");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].args, nlohmann::json::array({"Enemy1_0"}));
    EXPECT_EQ(hits[1].args, nlohmann::json::array({"Enemy1_1"}));
}

TEST(FightScenario, ACollapsingSegmentThrowsItsEnemiesUpAndTheyFallWithIt) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    ASSERT_EQ(run.segment(1).enemiesOverPath.size(), 2u);
    EXPECT_EQ(run.segment(1).enemiesOverPath[0].Get(), &Enemy(run, "Enemy1_0")) << "in hierarchy order";
    EXPECT_EQ(run.segment(1).enemiesOverPath[1].Get(), &Enemy(run, "Enemy1_1"));
    ASSERT_EQ(run.segment(0).enemiesOverPath.size(), 1u);

    // Three short throws use the first segment up; its enemy is not fought (his hurt box is
    // off), so he still stands there when it collapses.
    game::EnemyController& e = Enemy(run, "Enemy0_0");
    e.hurtbox->object().SetActive(false);
    const float standing = e.fsm->bonesRbs.front()->transform().position().y;
    for (int i = 0; i < 2; ++i) run->Run("throw 0; until OnPlayerPositionResetted");
    ASSERT_TRUE(run.state().hittedEnemies.empty());
    run.ThrowAtBarStep(0);
    ASSERT_TRUE(run.RunUntil([&] { return run.segment(0).pathCollapsed; }));
    EXPECT_TRUE(e.fsm->isRagdoll()) << "thrown up at once";
    EXPECT_FALSE(e.levelText->object().activeSelf());
    run->Wait(1.5);
    EXPECT_TRUE(e.object().activeSelf()) << "not vanished: he falls with the fragments";
    EXPECT_LT(e.fsm->bonesRbs.front()->transform().position().y, standing - 1.0f);
}

TEST(FightScenario, AKnockBackInsideAMudPatchLeavesItAndEntersItAgainIfHeIsStillInside) {
    // Switching the hit box off ends its contacts without exit reports: without leaving the
    // patch with it, the mud's slowness would stay with him for the rest of the level.
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    run.PlaySegment(1, 0);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    run.ThrowAtBarStep(kGoodThrow[1][1]);
    ASSERT_TRUE(run.RunUntil([&] { return state.currentTerrainType == game::TerrainType::mud; }, 5.0));
    run->Frames(3);  // well inside
    game::GameEvents::OnHazardGetHit.Raise();
    EXPECT_EQ(state.currentTerrainType, game::TerrainType::normal);
    EXPECT_EQ(run.Part<game::PlayerRun>().terrainTypeMultiplier(), 1.0f);
    EXPECT_FALSE(p.fsm->GetComponent<engine::Animator>()->GetBool("mudWalk"));
    run->Wait(0.6);  // the knock-back is over, the hit box on again inside the patch
    EXPECT_FALSE(state.isKnockback);
    EXPECT_EQ(state.currentTerrainType, game::TerrainType::mud);
    EXPECT_LT(run.Part<game::PlayerRun>().terrainTypeMultiplier(), 1.0f);
}
