// The obstacles of the third level played on the real content: they stand still until the
// first press, the good throws pass them untouched (so the base windows measured elsewhere
// hold with hazards that knock the player back), and a throw mistimed by a second is hit.
#include "game/scenario/ScenarioRun.h"

#include "engine/scene/Object.h"
#include "game/core/GameEvents.h"
#include "engine/scene/Transform.h"
#include "game/level/Mover.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;
using Result = game::PlayerController::ThrowResult;

namespace {

constexpr int kThirdLevel = 2;  // template index
// The segments of the third level that carry a hazard.
const std::vector<int> kHazardSegments = {2, 4};

// A hazard raises its hit only when someone listens; the player does once his handler is
// in, and this stands in for him meanwhile, so the tests see every hit either way.
void Ignore() {}
struct HitListener {
    HitListener() { game::GameEvents::OnHazardGetHit.Add(&Ignore); }
    ~HitListener() { game::GameEvents::OnHazardGetHit.Remove(&Ignore); }
};

// Plays the good throws up to `segment`, waits `wait` seconds, throws at bar step `step` and
// runs until the throw is resolved; returns the hazard hits of that last throw.
// With `levelBeforeHit`, also his level in the last frame before the first hit of that throw.
std::size_t HitsOfThrow(ScenarioRun& run, int segment, int step, double wait = 0, int* levelBeforeHit = nullptr) {
    run->Frames(2);
    for (int s = 0; s < segment; ++s) {
        run.ThrowAtBarStep(kGoodThrow[kThirdLevel][s]);
        run->Until("OnPlayerPositionResetted");
    }
    const std::size_t before = run->Events("OnHazardGetHit").size();
    if (wait > 0) run->Wait(wait);
    run.ThrowAtBarStep(step);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    int level = p.Level();
    run.RunUntil([&] {
        if (run->Events("OnHazardGetHit").size() == before) level = p.Level();
        return state.throwResult != Result::ND;
    }, 15.0);
    if (levelBeforeHit) *levelBeforeHit = level;
    return run->Events("OnHazardGetHit").size() - before;
}

}  // namespace

TEST(ObstacleScenario, ObstaclesStandStillUntilTheFirstPressThenMove) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kThirdLevel));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);  // the level is copied in on the first frame
    std::vector<game::Mover*> movers = run->world().FindAll<game::Mover>();
    ASSERT_EQ(movers.size(), 2u) << "the saw's blade and the hammer";
    auto pose = [](game::Mover* m) {
        const engine::Transform& t = m->target.Get()->transform();
        return std::make_pair(t.position(), t.rotation());
    };
    std::vector<std::pair<engine::Vec3, engine::Quat>> before;
    for (game::Mover* m : movers) before.push_back(pose(m));
    run->Wait(1.0);
    for (std::size_t i = 0; i < movers.size(); ++i) {
        EXPECT_EQ(pose(movers[i]), before[i]) << "waiting for the first press";
        EXPECT_FALSE(movers[i]->playAnimation);
    }
    run->Run("hold 0.1");
    for (std::size_t i = 0; i < movers.size(); ++i) {
        EXPECT_TRUE(movers[i]->playAnimation);
        EXPECT_NE(pose(movers[i]), before[i]) << "moving since the press";
    }
    const nlohmann::json state = run->State()["obstacles"];
    EXPECT_EQ(state["movers"].size(), 2u);
    EXPECT_EQ(state["hazards"].size(), 2u);
    EXPECT_EQ(state["movers"][0]["playAnimation"], true);
}

TEST(ObstacleScenario, TheGoodThrowsCrossTheLevelWithoutAHazardHit) {
    HitListener listener;
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(kThirdLevel));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    for (int step : kGoodThrow[kThirdLevel]) {
        run.ThrowAtBarStep(step);
        run->Until("OnPlayerPositionResetted");
    }
    EXPECT_EQ(run.state().currentSplineIndex, int(kGoodThrow[kThirdLevel].size()));
    EXPECT_TRUE(run->Events("OnHazardGetHit").empty());
}

TEST(ObstacleScenario, EveryReleaseThatReachesAHazardOnTimePassesItSoTheBaseWindowsHold) {
    // With the good throws before it, any release on a hazard's segment — short, on the base
    // or into the water — passes the hazard untouched, so a hit cannot change the outcomes
    // the base-window test measures.
    HitListener listener;
    for (int segment : kHazardSegments) {
        std::string hit;
        for (int step = 0; step <= 60; step += 3) {
            ScenarioRun run(scenario::SavedLevelWithoutTutorial(kThirdLevel));
            ASSERT_TRUE(run.loaded());
            hit += HitsOfThrow(run, segment, step) ? 'X' : '.';
        }
        EXPECT_EQ(hit.find('X'), std::string::npos) << "segment " << segment << ": " << hit;
    }
}

TEST(ObstacleScenario, AGoodThrowMistimedByASecondIsHitOnceAndKeepsItsLevel) {
    HitListener listener;
    for (int segment : kHazardSegments) {
        const int goodStep = kGoodThrow[kThirdLevel][std::size_t(segment)];
        // The same throw on time passes untouched.
        // (One run at a time: the game's events are class-wide, so two live runs hear each other.)
        {
            ScenarioRun onTime(scenario::SavedLevelWithoutTutorial(kThirdLevel));
            ASSERT_TRUE(onTime.loaded());
            EXPECT_EQ(HitsOfThrow(onTime, segment, goodStep), 0u) << "segment " << segment;
        }

        ScenarioRun run(scenario::SavedLevelWithoutTutorial(kThirdLevel));
        ASSERT_TRUE(run.loaded());
        int before = -1;
        EXPECT_EQ(HitsOfThrow(run, segment, goodStep, 1.0, &before), 1u) << "segment " << segment;
        const auto hits = run->Events("OnHazardGetHit");
        ASSERT_FALSE(hits.empty());
        for (const engine::TraceEvent& e : hits) EXPECT_TRUE(e.args.empty());
        // A hazard costs no level: he keeps the level he had when it hit him (the knock-back
        // then ends the run where he stands, short of what lay ahead), and the display the hit
        // brings shows it.
        EXPECT_EQ(run.player().Level(), before) << "segment " << segment;
        int atHit = -1;
        for (const engine::TraceEvent& e : run->Events("OnPlayerUpdateLevel"))
            if (e.frame == hits.front().frame) atHit = e.args[0].get<int>();
        EXPECT_EQ(atHit, before) << "segment " << segment;
    }
}
