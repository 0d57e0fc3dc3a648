// How the game feels to a new player: an overshoot falls rather than floats, the first frame
// is already framed, and the first level says one thing at a time.
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameEvents.h"
#include "game/scenario/ScenarioRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Result = game::PlayerController::ThrowResult;

TEST(FeelScenario, AnOvershootReachesTheWaterSoonAfterLeavingTheBase) {
    for (int t = 0; t < scenario::kTemplateCount; ++t) {
        scenario::ScenarioRun run(scenario::SavedLevelWithoutTutorial(t));
        ASSERT_TRUE(run.loaded());
        run->Frames(2);
        game::PlayerController& p = run.player();
        game::PlayerState& state = run.state();
        // Step 60 is the overshoot: the throw is expected to end with inWater. The fall is timed
        // from the moment that result appears to the OnPlayerHitWater event, so the run along the
        // path does not count.
        run.ThrowAtBarStep(60);
        ASSERT_TRUE(run.RunUntil([&] { return state.throwResult == Result::inWater; })) << t;
        const double left = run->time();
        const float feet = p.transform().position().y;
        ASSERT_EQ(run->Until("OnPlayerHitWater", 10), engine::StepResult::Done) << t;
        const double fall = run->time() - left;
        // The event carries the height of the water as its first argument, so the test needs no
        // knowledge of where a template puts its surface.
        const float surface = run->Events("OnPlayerHitWater").back().args.at(0).get<float>();
        EXPECT_LT(fall, 1.0) << "template " << t << ": off the base at " << feet << ", the surface at " << surface;
        EXPECT_NEAR(p.transform().position().y, surface, 0.25f) << "he meets the water at its surface";
    }
}

}  // namespace

namespace {

TEST(FeelScenario, TheFirstFrameIsAlreadyFramed) {
    for (int t = 0; t < scenario::kTemplateCount; ++t) {
        for (int saved : {t, scenario::SavedLevelWithoutTutorial(t)}) {
            scenario::ScenarioRun run(saved);
            ASSERT_TRUE(run.loaded());
            engine::Object* rig = run->world().FindObject("CameraRig");
            ASSERT_TRUE(rig);
            run->Frame();
            const engine::Quat first = rig->transform().rotation();
            const engine::Vec3 player = run.player().transform().position();
            EXPECT_LT(glm::length(rig->transform().position() - player), 1e-4f) << "level " << saved;
            // The largest turn over the 30 frames is kept rather than the last one, so a camera
            // that swings out and comes back is caught too.
            float swing = 0.0f;
            for (int i = 0; i < 30; ++i) {
                run->Frame();
                // The angle between two unit quaternions is twice the arc cosine of their dot
                // product. The absolute value is needed because q and -q are the same rotation,
                // and the cap at 1 keeps a rounding excess from turning acos into NaN. A dot
                // product of 0.99999 already gives about 0.51 degrees, just over the limit.
                const float d = glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(first, rig->transform().rotation())))));
                swing = std::max(swing, d);
            }
            EXPECT_LT(swing, 0.5f) << "level " << saved << ": the camera turns after the first frame, by " << swing << " degrees";
        }
    }
}

}  // namespace

namespace {

TEST(FeelScenario, TheFirstLevelSaysOneThingAtATime) {
    struct Case {
        int savedLevel;
        bool hint, holdText;
    } cases[] = {{0, false, true}, {3, true, false}};
    for (const Case& c : cases) {
        scenario::ScenarioRun run(c.savedLevel);
        ASSERT_TRUE(run.loaded());
        run->Frame();
        engine::Object* hint = run->world().FindObject("Hint");
        engine::Object* hold = run->world().FindObject("HoldText");
        ASSERT_TRUE(hint && hold);
        EXPECT_EQ(hint->activeInHierarchy(), c.hint) << "level " << c.savedLevel;
        // The hold text can be active in the hierarchy while its canvas is not visible, so both
        // are asked for before it counts as shown.
        EXPECT_EQ(hold->activeInHierarchy() && hold->GetComponentInParent<engine::Canvas>()->visible(), c.holdText)
            << "level " << c.savedLevel;
    }
}

}  // namespace
