// Hazards never strike where the player waits, on the real content: the check refuses a
// hammer placed over a base and passes the shipped third level; a hazard's knock-back leaves
// him out of every hazard's reach, so he is hit once and waits in peace (the solver's line of
// the third level with 2.5 s between throws used to be hit three more times while waiting on
// its last segment); and the hit shows, in a flash of his colours and a shake of the camera.
#include "game/scenario/ScenarioRun.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Object.h"
#include "game/camera/CameraController.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/feedback/HitFeedback.h"
#include "game/player/HazardClearance.h"
#include "game/player/PlayerFight.h"
#include "game/level/HazardController.h"
#include "game/level/HazardReach.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using scenario::ScenarioRun;

namespace {

constexpr int kThirdLevel = 2;  // saved level: the third level (the tutorial would not matter here)
// The solver's winning holds of the third level, with 2.5 s of waiting before each throw.
constexpr const char* kWaitingLine =
    "frames 2; hold 0.691667; until OnPlayerPositionResetted; wait 2.5; hold 0.708333; until OnPlayerPositionResetted;"
    "wait 2.5; hold 0.741667; until OnPlayerPositionResetted; wait 2.5; hold 0.608333; until OnPlayerPositionResetted;"
    "wait 2.5; hold 0.875; until OnPlayerPositionResetted";

// The player's hit box as the world has it now.
game::Bounds3 HitBoxOf(ScenarioRun& run) {
    const auto* collider = run.Part<game::PlayerFight>().hitbox()->GetComponent<engine::BoxCollider>();
    return game::HazardReach::BoundsOf(*collider, collider->transform().localToWorld());
}

}  // namespace

TEST(HazardReachScenario, TheCheckRefusesAHammerOverABaseAndPassesTheShippedLevel) {
    {
        ScenarioRun run(kThirdLevel);
        ASSERT_TRUE(run.loaded());
        run->Frames(3);
        EXPECT_EQ(game::HazardClearance::Problems(run->world()), std::vector<std::string>{}) << "the shipped third level";
    }
    // The same level with one more hammer, standing on its last base.
    testsupport::TempDir content;
    std::filesystem::copy(std::filesystem::path(FF_SOURCE_DIR) / "content", content.path(),
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path level = content / "levels/level_03.json";
    std::stringstream text;
    text << std::ifstream(level).rdbuf();
    std::string json = text.str();
    const std::size_t at = json.find(R"("name": "Obstacles")");
    ASSERT_NE(at, std::string::npos);
    const std::size_t list = json.find('[', at);
    json.insert(list + 1, R"({"name": "PlacedHammer", "template": "templates/hammer", "position": [1.0, 2.7, 57.5], "rotation": [0, 10.9, 0]},)");
    std::ofstream(level) << json;
    game::SessionOptions session;
    session.savedLevel = kThirdLevel;
    testsupport::TempDir data;
    engine::HeadlessRunner run(app::LevelRunnerSettings(content.path(), data.path(), session));
    ASSERT_TRUE(run.Load()) << (run.errors().empty() ? "" : run.errors().front());
    run.Frames(3);
    const std::vector<std::string> problems = game::HazardClearance::Problems(run.world());
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front(), "PlacedHammer reaches base Base5");
}

TEST(HazardReachScenario, AHazardsKnockBackLeavesHimOutOfReachSoAWaitingPlayerIsHitOnce) {
    ScenarioRun run(kThirdLevel);
    ASSERT_TRUE(run.loaded());
    run->Run(kWaitingLine);
    ASSERT_EQ(run->Events("OnHazardGetHit").size(), 1u) << "the mistimed last throw is hit";
    EXPECT_FALSE(run.state().isKnockback);
    for (game::HazardController* h : run->world().FindAll<game::HazardController>())
        EXPECT_FALSE(game::HazardReach::Touches(h->Reach(), HitBoxOf(run))) << h->object().name() << " still reaches him";
    run->Wait(6.0);
    EXPECT_EQ(run->Events("OnHazardGetHit").size(), 1u) << "no hit while he waits";
}

TEST(HazardReachScenario, AHitFlashesHisColoursAndShakesTheCameraThenBothSettle) {
    ScenarioRun run(kThirdLevel);
    ASSERT_TRUE(run.loaded());
    run->Frames(3);
    game::PlayerController& p = run.player();
    auto* feedback = run->world().FindFirst<game::HitFeedback>();
    auto* rig = run->world().FindFirst<game::CameraController>();
    ASSERT_TRUE(feedback && rig && rig->cam);
    std::vector<engine::Color> before;
    std::vector<engine::MeshRenderer*> body = p.GetComponentsInChildren<engine::MeshRenderer>();
    for (engine::MeshRenderer* r : body) before.push_back(r->EffectiveColor());
    const engine::Vec3 cameraAt = rig->cam->transform().localPosition();
    game::GameEvents::OnHazardGetHit.Raise();
    run->Frames(2);
    ASSERT_TRUE(feedback->flashing());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < body.size(); ++i) changed += body[i]->EffectiveColor() != before[i];
    EXPECT_GT(changed, body.size() / 2) << "his body flashes";
    const engine::Vec3 shaken = rig->cam->transform().localPosition();
    EXPECT_GT(glm::length(glm::vec2(shaken - cameraAt)), 0.005f) << "the camera shakes";
    run->Wait(1.0);
    EXPECT_FALSE(feedback->flashing());
    for (std::size_t i = 0; i < body.size(); ++i) EXPECT_EQ(body[i]->EffectiveColor(), before[i]) << "colour " << i << " back";
    const engine::Vec3 settled = rig->cam->transform().localPosition();
    EXPECT_NEAR(settled.x, cameraAt.x, 1e-4f);
    EXPECT_NEAR(settled.y, cameraAt.y, 1e-4f) << "the camera is back where it follows from";
}
