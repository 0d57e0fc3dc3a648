// Which level a saved level plays, the water of its world, and the `--state` sections.
#include "ScenarioRun.h"

#include "engine/platform/DataDirectory.h"
#include "engine/render/WaterSurface.h"
#include "game/core/GameDesign.h"
#include "game/save/SaveFileCodec.h"
#include "game/save/SaveStore.h"
#include "game/level/WaterController.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::Environment;
using scenario::ScenarioRun;

// With no saved level given, the record must already be on disk once the run has loaded, before a
// single frame is stepped. The second half then reloads the scene and separates what belongs to
// the session, which keeps its addresses, from what belongs to the scene, which is rebuilt.
TEST(LevelScenario, AFirstRunWritesTheAuthoredRecordAndAReloadKeepsTheSession) {
    ScenarioRun run(std::nullopt);
    ASSERT_TRUE(run.loaded());
    const std::filesystem::path file = engine::DataDirectory::PathOf(game::SaveStore::kFileName);
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto record = game::SaveFileCodec::Decode(bytes);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->currentLevel, 0);
    EXPECT_EQ(record->currentMoney, 0);
    // The expected value is an optional holding an empty list, so a record in which the list is
    // absent would fail here.
    EXPECT_EQ(record->environmentsUnlocked, std::optional<std::vector<Environment>>(std::vector<Environment>{}));

    const game::GameDesignAsset* design = run.session().design();
    ASSERT_NE(design, nullptr);
    game::SaveStore* saves = run.session().saves();
    // A handle is used because the reload destroys this player: it turns false afterwards, where a
    // raw pointer would dangle.
    engine::Handle<game::PlayerController> player(&run.player());
    EXPECT_EQ(run.session().player, player->object().handle());
    run->Frames(2);
    // Only the record in memory is changed. The reload must pick the level from it: index 2 gives
    // Level03.
    saves->record().currentLevel = 2;  // as a completed level would leave it
    run->world().LoadScene(run->world().activeScene());
    run->Frames(2);
    EXPECT_EQ(run.session().design(), design);
    EXPECT_EQ(run.session().saves(), saves);
    EXPECT_FALSE(player);
    EXPECT_EQ(run.session().player, run.player().object().handle()) << "the new scene's player is the session's";  // the scene's own objects were made afresh
    // The trace is not cleared before the reload, so back() takes the newest event and not the one
    // for the first level.
    EXPECT_EQ(run.state().currentSplineIndex, 0);
    // The fresh scene plays the level the record now names.
    EXPECT_EQ(run->Events("OnLevelGenerated").back().args, nlohmann::json::array({"Level03"}));
}

TEST(LevelScenario, SavedLevelsCycleThroughTheTemplates) {
    // The number in the name is saved % 30 + 1: 29 gives Level30, while 30 wraps round to Level01
    // and 31 to Level02.
    const std::pair<int, const char*> cases[] = {{0, "Level01"}, {1, "Level02"}, {3, "Level04"},
                                                 {29, "Level30"}, {30, "Level01"}, {31, "Level02"}};
    for (auto [saved, expected] : cases) {
        ScenarioRun run(saved);
        ASSERT_TRUE(run.loaded());
        run->Frames(1);
        const auto generated = run->Events("OnLevelGenerated");
        ASSERT_EQ(generated.size(), 1u);
        EXPECT_EQ(generated[0].args, nlohmann::json::array({expected})) << saved;
    }
}

TEST(LevelScenario, TheWaterTakesTheColoursOfTheSavedLevelsWorld) {
    struct Case { int saved; Environment env; };
    // The cases sit on the edges of the worlds: 9 is still in the first and 10 is in the second,
    // while 30 has wrapped back to the first.
    const Case cases[] = {{0, Environment::punchIslands},  {9, Environment::punchIslands},
                          {10, Environment::desertOfPower}, {25, Environment::forsetOfMight},
                          {30, Environment::punchIslands}};
    std::vector<engine::Color> seen;
    for (const Case& c : cases) {
        ScenarioRun run(c.saved);
        ASSERT_TRUE(run.loaded());
        auto* water = run->world().FindFirst<game::WaterController>();
        ASSERT_NE(water, nullptr);
        // The lookup can fail in two ways, no entry for the world or an entry without colours, and
        // both are ruled out before the entry is read. Expected colours come from this table, so
        // retuning them keeps the test valid.
        const auto* entry = water->waterColors.Find(c.env);
        ASSERT_TRUE(entry && entry->has_value()) << engine::EnumName(c.env);
        const auto& surface = *water->GetComponent<engine::WaterSurface>();
        EXPECT_EQ(surface.shallowColor, (*entry)->shallowColor) << c.saved;
        EXPECT_EQ(surface.deepColor, (*entry)->deepColor) << c.saved;
        EXPECT_EQ(surface.horizonColor, (*entry)->horizonColor) << c.saved;
        seen.push_back(surface.deepColor);
    }
    // The worlds really differ.
    EXPECT_NE(seen[0], seen[2]);
    // Indices follow the order of the cases, so 0, 2 and 3 stand for one world each. Inequality is
    // not transitive, hence all three pairs are compared.
    EXPECT_NE(seen[2], seen[3]);
    EXPECT_NE(seen[3], seen[0]);
}

TEST(LevelScenario, TheStateShowsThePlayerAndEverySegment) {
    ScenarioRun run(1);
    ASSERT_TRUE(run.loaded());
    // A throw with no hold leaves him on segment 0, and waiting for the reset means the state is
    // read at rest, with the result back at ND and input enabled again.
    run->Run("frames 2; throw 0; until OnPlayerPositionResetted");
    const nlohmann::json state = run->State();
    const nlohmann::json& player = state.at("player");
    EXPECT_EQ(player.at("level"), 1);
    EXPECT_EQ(player.at("currentSplineIndex"), 0);
    EXPECT_EQ(player.at("throwResult"), "ND");
    EXPECT_EQ(player.at("isMinigame"), false);
    EXPECT_EQ(player.at("isPlayerMoving"), false);
    EXPECT_EQ(player.at("throwInputEnabled"), true);
    const engine::Vec3 p = run.player().transform().position();
    ASSERT_EQ(player.at("position").size(), 3u);
    // Exact comparison works because a float survives the trip through a JSON double unchanged,
    // and no frame runs between taking the state and reading the position.
    EXPECT_EQ(player.at("position")[0].get<float>(), p.x);
    EXPECT_EQ(player.at("position")[1].get<float>(), p.y);
    EXPECT_EQ(player.at("position")[2].get<float>(), p.z);
    const nlohmann::json& segments = state.at("segments");
    ASSERT_EQ(segments.size(), 4u);
    // Whole objects are compared, so a key added to a segment's state fails here too. The outer
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(segments[0], (nlohmann::json{{"hp", 2}, {"pathCollapsed", false}}));
    EXPECT_EQ(segments[3], (nlohmann::json{{"hp", 3}, {"pathCollapsed", false}}));
}
