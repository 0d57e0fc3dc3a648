// The end of every level on the real content: the walk of the final minigame, its enemies,
// the knock-out that completes the level, the boss fight with its slow motion, and whole
// levels played by `flexfling sim` scripts from the first press to the end.
#include "ScenarioRun.h"

#include "engine/platform/DataDirectory.h"
#include "game/camera/CameraController.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/core/GameEvents.h"
#include "game/save/SaveFileCodec.h"
#include "game/save/SaveStore.h"
#include "game/level/CubeMultiplier.h"
#include "game/level/FinalMinigame.h"
#include "game/ui/Hud.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using scenario::kGoodThrow;
using scenario::ScenarioRun;

namespace {

game::FinalMinigame& Minigame(ScenarioRun& run) {
    auto* m = run->world().FindFirst<game::FinalMinigame>();
    EXPECT_NE(m, nullptr);
    return *m;
}

// Plays template `t` with good throws until the player has entered the final minigame.
void PlayIntoTheMinigame(ScenarioRun& run, int t) {
    run->Frames(2);
    const int last = static_cast<int>(kGoodThrow[t].size()) - 1;
    run.PlayToSegment(t, last);
    game::PlayerState& state = run.state();
    run.ThrowAtBarStep(kGoodThrow[t][last]);
    run.RunUntil([&] { return state.isMinigame || (state.throwInputEnabled && state.currentSplineIndex > last); }, 15.0);
    if (!state.isMinigame) {  // stopped on the last base: walk off it
        run.ThrowAtBarStep(20);
        run.RunUntil([&] { return state.isMinigame; }, 10.0);
    }
    ASSERT_TRUE(state.isMinigame);
}

int SavedLevelInTheFile() {
    std::ifstream in(engine::DataDirectory::PathOf(game::SaveStore::kFileName), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto record = game::SaveFileCodec::Decode(bytes);
    return record ? record->currentLevel : -1;
}

}  // namespace

TEST(MinigameScenario, HeWalksThePathWithoutInputGainingOneLevelPerEnemyAndAStrongerOneCompletesTheLevel) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    PlayIntoTheMinigame(run, 0);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    game::FinalMinigame& m = Minigame(run);
    EXPECT_EQ(state.currentSpline.Get(), m.minigamePath.Get());
    EXPECT_LT(glm::length(p.transform().position() - m.minigamePath->EvaluateExact(state.percentage).position), 1e-3f);
    EXPECT_FALSE(run->world().FindFirst<game::Hud>()->canvas->enabled()) << "the HUD hides";
    p.SetLevel(12);  // beats the enemies of levels 1 and 10, then meets the one of 20

    run->ClearTrace();
    run->pointer().Press();  // the pointer is no longer read
    run->Frames(30);
    EXPECT_TRUE(run->Events("OnThrowBarUpdate").empty());
    run->pointer().Release();
    EXPECT_FLOAT_EQ(state.currentSpeed, state.playerConfig.minigameWalkSpeed);

    run->Until("OnLevelCompleted", 30.0);
    const auto hits = run->Events("OnEnemyGetHit");
    ASSERT_EQ(hits.size(), 3u);
    const auto shown = run->Events("OnPlayerUpdateLevel");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].args, nlohmann::json::array({13}));
    EXPECT_EQ(shown[1].args, nlohmann::json::array({14}));
    EXPECT_EQ(shown[2].args, nlohmann::json::array({14})) << "the stronger enemy takes nothing";
    EXPECT_TRUE(run->Events("OnLevelFailed").empty());
    EXPECT_TRUE(run->Events("OnPlayerPositionResetted").empty()) << "no stop is resolved";
    EXPECT_EQ(run->Events("OnLevelCompleted").front().args,
              nlohmann::json::array({scenario::SavedLevelWithoutTutorial(0), 0}));
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(0) + 1);
    EXPECT_GE(m.currentMultiplierCounter, 2) << "the cubes he passed are lit";
    for (int i = 0; i < m.currentMultiplierCounter; ++i)
        EXPECT_EQ(m.multipliers[i]->cube->propertyBlock().at("_BaseColor"), engine::Color(1, 1, 1, 1));
}

TEST(MinigameScenario, TheBossIsBeatenWhateverTheLevelsInASlowMotionFightThatCompletesTheLevel) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    PlayIntoTheMinigame(run, 0);
    game::PlayerController& p = run.player();
    game::PlayerState& state = run.state();
    game::FinalMinigame& m = Minigame(run);
    for (auto& e : m.spawnedEnemies) e->object().SetActive(false);  // an empty walk up to the boss
    ASSERT_LT(p.Level(), m.boss->Level());
    auto* camera = run->world().FindFirst<game::CameraController>();
    ASSERT_NE(camera, nullptr);

    run->ClearTrace();
    run->Until("OnFinalBossDefeated", 60.0);
    const double contact = run->world().time().unscaledTime;
    EXPECT_FALSE(state.isPlayerMoving);
    EXPECT_EQ(state.currentSpeed, 0.0f);
    EXPECT_FALSE(camera->followPlayerYRotation) << "the camera stops turning";
    const engine::Vec3 facing = p.transform().forward();

    // Slow motion from 0.3 s after the contact, for 0.4 s of real time.
    run.RunUntil([&] { return run->world().time().timeScale != 1.0f; }, 1.0);
    EXPECT_NEAR(run->world().time().unscaledTime - contact, 0.3, 2 * run->dt());
    EXPECT_FLOAT_EQ(run->world().time().timeScale, 0.2f);
    const double slowFrom = run->world().time().unscaledTime;
    run.RunUntil([&] { return run->world().time().timeScale == 1.0f; }, 1.0);
    EXPECT_NEAR(run->world().time().unscaledTime - slowFrom, 0.4, 2 * run->dt());

    run->Until("OnLevelCompleted", 5.0);
    EXPECT_FLOAT_EQ(run->world().time().timeScale, 1.0f);
    EXPECT_NEAR(run->world().time().unscaledTime - contact, 0.3 + 0.4 + 0.2 + 0.8, 3 * run->dt());
    EXPECT_TRUE(m.boss->fsm->isRagdoll()) << "the boss was knocked away";
    EXPECT_NEAR(glm::dot(p.transform().forward(), facing), -1.0f, 1e-3f) << "he turned round";
    EXPECT_EQ(run->Events("OnLevelCompleted").size(), 1u);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(0) + 1);
}

TEST(MinigameScenario, AReloadDuringTheSlowMotionLeavesTheGameAtFullSpeed) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(0));
    ASSERT_TRUE(run.loaded());
    PlayIntoTheMinigame(run, 0);
    for (auto& e : Minigame(run).spawnedEnemies) e->object().SetActive(false);
    run->Until("OnFinalBossDefeated", 60.0);
    run.RunUntil([&] { return run->world().time().timeScale != 1.0f; }, 1.0);
    ASSERT_FLOAT_EQ(run->world().time().timeScale, 0.2f);
    run->world().LoadScene(run->world().activeScene());
    run->Frame();
    EXPECT_FLOAT_EQ(run->world().time().timeScale, 1.0f);
    run->Frames(60);
    EXPECT_FLOAT_EQ(run->world().time().timeScale, 1.0f);
    EXPECT_TRUE(run->Events("OnLevelCompleted").empty());
}

// Each shipped level played as a designer would with `flexfling sim --do`: good throws (a soft
// one after each knock-back by a stronger enemy), a last throw off the last base into the
// minigame, and the walk to its end. The saved level advances and the save file has it.
TEST(MinigameScenario, EveryShippedLevelIsWonByAScriptOfGoodThrows) {
    const char* scripts[] = {
        "throw 0.625; until OnPlayerPositionResetted; throw 0.70833; until OnPlayerPositionResetted;"
        "throw 0.60833; until OnPlayerPositionResetted; throw 0.3; until OnLevelCompleted 60",
        "throw 0.80833; until OnPlayerPositionResetted; throw 0.74167; until OnPlayerPositionResetted;"
        "throw 0.74167; until OnPlayerPositionResetted; throw 0.525; until OnPlayerPositionResetted;"
        "throw 0.60833; until OnPlayerPositionResetted; throw 0.3; until OnLevelCompleted 60",
        "throw 0.65833; until OnPlayerPositionResetted; throw 0.725; until OnPlayerPositionResetted;"
        "throw 0.74167; until OnPlayerPositionResetted; throw 0.59167; until OnPlayerPositionResetted;"
        "throw 0.675; until OnPlayerPositionResetted;"
        "throw 0.3; until OnLevelCompleted 60",
    };
    for (int t = 0; t < scenario::kTunedTemplateCount; ++t) {
        SCOPED_TRACE(t);
        const int saved = scenario::SavedLevelWithoutTutorial(t);
        {
            ScenarioRun run(saved);
            ASSERT_TRUE(run.loaded());
            EXPECT_TRUE(run->Run(scripts[t])) << (run->notes().empty() ? "" : run->notes().front());
            EXPECT_EQ(run->Events("OnLevelCompleted").size(), 1u);
            EXPECT_TRUE(run->Events("OnLevelFailed").empty());
            EXPECT_EQ(run->Events("OnFinalMinigameTriggered").size(), 1u);
            EXPECT_EQ(run.saved().currentLevel, saved + 1);
            EXPECT_FLOAT_EQ(run->world().time().timeScale, 1.0f);
            run->Frames(1);
        }
    }
}

TEST(MinigameScenario, TheSavedLevelAdvancesInTheFileOnceTheLevelIsWon) {
    ScenarioRun run(std::nullopt);  // a first run: level 0, with the tutorial
    ASSERT_TRUE(run.loaded());
    ASSERT_TRUE(run->Run("throw 0.625; until OnPlayerPositionResetted; throw 0.70833; until OnPlayerPositionResetted;"
                         "throw 0.60833; until OnPlayerPositionResetted; throw 0.3; until OnLevelCompleted 60"));
    EXPECT_EQ(run.saved().currentLevel, 1);
    run->world().NotifyApplicationPause(true);  // a save point
    EXPECT_EQ(SavedLevelInTheFile(), 1);
}

TEST(MinigameScenario, LosingToAStrongerEnemyOnASegmentFailsTheLevel) {
    ScenarioRun run(scenario::SavedLevelWithoutTutorial(1));
    ASSERT_TRUE(run.loaded());
    run->Frames(2);
    // The enemy of the first segment is made far stronger than the player can be there.
    auto* enemy = run->world().FindObject("Enemy0_0")->GetComponent<game::EnemyController>();
    enemy->SetLevel(40);
    enemy->UpdateVisibleLevel(40, true);
    EXPECT_TRUE(run->Run("throw 0.80833; until OnLevelFailed 10"));
    EXPECT_EQ(run->Events("OnLevelFailed").size(), 1u);
    EXPECT_TRUE(run->Events("OnLevelCompleted").empty());
    EXPECT_EQ(run.player().Level(), 0);
    EXPECT_EQ(run.saved().currentLevel, scenario::SavedLevelWithoutTutorial(1));
}
