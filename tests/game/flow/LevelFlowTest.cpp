// The session, level selection, generation and the level flow on a small content directory
// written by the tests: a design asset with three level templates, a session file and a
// level scene.
#include "game/GameTypes.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/flow/LevelFlow.h"
#include "game/flow/LevelGenerator.h"
#include "game/save/SaveFileCodec.h"
#include "game/session/Session.h"

#include "engine/content/ContentLibrary.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace game;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Subscribes like a game component does and records what it saw.
struct LevelProbe : engine::Component {
    // Static, because the scene loader creates the probe and each reload destroys it, so a test
    // has no lasting pointer to ask. What was seen therefore outlives the object, and SetUp has to
    // clear it before the next test.
    static inline std::vector<std::string> seen;
    static inline bool sessionAtCreation = false;
    void OnCreate() override {
        // Looked up here and not in the test body: by the time a test runs its checks, a session
        // opened after the objects would look the same as one opened before them.
        const Session& session = world().Service<Session>();
        sessionAtCreation = session.isOpen() && session.design() && session.saves();
        GameEvents::OnLevelGenerated.Add(this, &LevelProbe::HandleLevelGenerated);
    }
    // The event is static and outlives the world, so a handler left behind would call into a
    // destroyed probe after a reload.
    void OnDestroy() override { GameEvents::OnLevelGenerated.Remove(this, &LevelProbe::HandleLevelGenerated); }
    void HandleLevelGenerated(LevelConfig* config) {
        // One string holds both the object's name and its cap, such as "LevelA/11", so a single
        // comparison shows which template was announced and that its fields were read. A null
        // config is recorded as "null" and not dereferenced.
        seen.push_back(config ? config->object().name() + "/" + std::to_string(config->playerMaxMusclesLevel) : "null");
    }
};

// Some things are left out on purpose of the checks below: the terrain table has no entry for
// normal, and enemyDynamicSkinColor is absent, which shows the default. With three levels, the
// saved levels 3 and 4 already wrap. The two skinMat values use both notations, a hex string and a
// list of numbers.
const char* kDesign = R"({
  "name": "design",
  "components": [{
    "type": "GameDesignAsset",
    "levels": ["levels/a", "levels/b", "levels/c"],
    "playerConfig": {"minMaxSpeed": [4, 12], "minMaxThrowForce": [0.5, 2], "throwTimerFillDuration": 0.8,
                     "accelerationCurve": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
                     "instantGameover": false, "isLevelZeroGameover": true, "punchForce": [0, 2, 5],
                     "strongerEnemyDamage": 3},
    "pathSegmentHp": 3,
    "climbSpeedMultiplier": 0.6,
    "terrainsSpeedMultipliers": [{"key": "ice", "value": 1.4}, {"key": "mud", "value": 0.5}],
    "playerDynamicSkinColor": true,
    "skinColors": [{"skinColor": "grey", "skinMat": "#808080", "level": 0},
                   {"skinColor": "red", "skinMat": [1, 0, 0], "level": 50}]
  }]
})";

// The position is away from the origin so that a copy which lost its template's pose is noticed.
// The caps 11, 22 and 33 differ so that each announcement identifies its template.
std::string Level(const char* name, int cap) {
    return std::string(R"({"name": ")") + name + R"(", "position": [0, 0, 5], "components": [{"type": "LevelConfig", "playerMaxMusclesLevel": )" +
           std::to_string(cap) + "}]}";
}

const char* kSession = R"({"name": "session", "components": [
  {"type": "GameDesign", "gameDesignAsset": "design"},
  {"type": "SaveLoadManager", "playerData": {"currentLevel": 0, "currentMoney": 0, "environmentsUnlocked": []}},
  {"type": "SDKManager"}]})";

// The probe comes first: nothing in the scene has to come before it.
std::string Scene(const std::string& generatorFields, const std::string& extraChildren = "") {
    // Both arguments are pasted into the JSON as they are, each directly after a finished value,
    // so they must be empty or start with a comma.
    return R"({"name": "Level", "children": [
      {"name": "Probe", "components": [{"type": "LevelProbe"}]},
      {"name": "Generator", "components": [{"type": "LevelGenerator")" +
           generatorFields + "}]}" + extraChildren + "]}";
}

// Replaces a file that already exists, which lets a test change the content SetUp wrote, provided
// it does so before Load. The temporary stream closes at the end of its statement, so the text is
// on disk when the library reads it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

class LevelFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes(engine::TypeRegistry::Global());
        engine::TypeRegistry::Global().Register<LevelProbe>("LevelProbe");
        LevelProbe::seen.clear();
        // Points the save file at a temporary directory, so each test starts as a first run and
        // leaves the player's real data alone.
        engine::DataDirectory::Set(data.path());
        Write(content / "design.json", kDesign);
        Write(content / "levels/a.json", Level("LevelA", 11));
        Write(content / "levels/b.json", Level("LevelB", 22));
        Write(content / "levels/c.json", Level("LevelC", 33));
        Write(content / "session.json", kSession);
        Write(content / "scenes/level.json", Scene(""));
        // The sink captures the fixture, so it must be taken out again before the fixture is
        // destroyed. Messages below the error level are dropped, which lets the tests count errors
        // exactly.
        oldSink = engine::Log::SetSink([this](engine::LogLevel l, std::string_view t) {
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
    }
    void TearDown() override {
        // The world goes first, while the sink and the data directory are still in place:
        // destroying the scene runs OnDestroy, where the probe removes its handler from the static
        // event.
        world.Clear();
        engine::Log::SetSink(std::move(oldSink));
        engine::DataDirectory::Set({});
    }
    // Opens the session as the app does (no outside services), then loads the scene.
    void Load(std::optional<int> savedLevel = std::nullopt) {
        // The order matters: the session is opened before the scene loads because objects look it
        // up in OnCreate. A failed ASSERT here leaves only this helper, not the calling test.
        // Without a savedLevel the session goes by its save data, which starts at level 0 in
        // kSession.
        SessionOptions options;
        options.savedLevel = savedLevel;
        options.makeServices = [](const ServiceSettings&) { return GameServices::Set{}; };
        std::string error;
        ASSERT_TRUE(session().Open(library, std::move(options), error)) << error;
        // Has to come before LoadSceneNow, which finds scenes/level.json by the name "level"; the
        // later reloads by name go through the same loader.
        library.InstallSceneLoader(world);
        ASSERT_TRUE(world.LoadSceneNow("level")) << (library.errors().empty() ? "" : library.errors()[0]);
    }
    Session& session() { return world.Service<Session>(); }
    // Walks whole trees and not just the roots, so a copy placed under another object would be
    // counted as well. The comparison adds 1 for an exact match of the name and 0 otherwise.
    int Count(const char* name) const {
        int n = 0;
        for (engine::Object* r : world.roots())
            r->Visit(true, [&](const engine::Object& o) {
                n += o.name() == name;
                return true;
            });
        return n;
    }

    testsupport::TempDir data;
    testsupport::TempDir contentDir;
    fs::path content = contentDir.path();
    // Declared after contentDir, whose path it is built from, and before the world. Members are
    // destroyed in reverse order, so the library and its assets outlive the world and the session
    // inside it.
    engine::ContentLibrary library{contentDir.path()};
    engine::World world;
    std::vector<std::string> errors;
    engine::Log::Sink oldSink;
};

TEST_F(LevelFlowTest, TheSessionReadsTheAuthoredDesign) {
    Load();
    const GameDesignAsset* design = session().design();
    ASSERT_TRUE(design);
    EXPECT_EQ(design->pathSegmentHp, 3);
    EXPECT_FLOAT_EQ(design->climbSpeedMultiplier, 0.6f);
    EXPECT_TRUE(design->playerDynamicSkinColor);
    EXPECT_FALSE(design->enemyDynamicSkinColor);
    EXPECT_EQ(design->playerConfig.minMaxSpeed, engine::Vec2(4, 12));
    EXPECT_EQ(design->playerConfig.strongerEnemyDamage, 3);
    EXPECT_FLOAT_EQ(design->playerConfig.accelerationCurve.Evaluate(1.0f), 0.0f);
    ASSERT_EQ(design->skinColors.size(), 2u);
    EXPECT_EQ(design->skinColors[1].skinColor, SkinColor::red);
    EXPECT_EQ(design->skinColors[1].level, 50);
    EXPECT_FLOAT_EQ(session().TerrainSpeedMultiplier(TerrainType::ice), 1.4f);
    EXPECT_FLOAT_EQ(session().TerrainSpeedMultiplier(TerrainType::mud), 0.5f);
    // Checked just before the lookup of normal, which has no entry: the single error counted
    // afterwards can then only come from that lookup, which still answers with the neutral factor
    // 1.
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(session().TerrainSpeedMultiplier(TerrainType::normal), 1.0f);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no entry for 'normal'"), std::string::npos) << errors[0];
}

TEST_F(LevelFlowTest, FirstRunHasTheFileAndTheSessionBeforeAnyObjectIsCreated) {
    Load();
    EXPECT_TRUE(LevelProbe::sessionAtCreation);
    // The test itself has saved nothing, so the file read here was written while the session
    // opened or the scene loaded. A missing file would give an empty byte vector and not a failed
    // read, which is why the decoded record is asserted before use.
    auto bytes = [&] {
        std::ifstream in(data / "playerData.dat", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    auto record = SaveFileCodec::Decode(bytes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->currentLevel, 0);
    EXPECT_EQ(record->environmentsUnlocked, std::vector<Environment>{});
}

TEST_F(LevelFlowTest, LevelSelectionWrapsAndTheSessionSurvivesEveryReload) {
    Load();
    const GameDesignAsset* design = session().design();
    SaveStore* saves = session().saves();
    ASSERT_TRUE(design && saves);
    // A marker that differs from the authored 0: if a reload rebuilt the record from the session
    // file, the money would fall back to 0.
    saves->record().currentMoney = 123;

    // The template index is the saved level modulo the three templates: level 3 gives 3 % 3 = 0
    // and so LevelA again, level 4 gives 1 and so LevelB.
    const char* expected[] = {"LevelA/11", "LevelB/22", "LevelC/33", "LevelA/11", "LevelB/22"};
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("saved level " + std::to_string(level));
        engine::RunFrame(world, kDt);  // first frame: the generator copies the level in
        ASSERT_EQ(LevelProbe::seen.size(), 1u);
        EXPECT_EQ(LevelProbe::seen[0], expected[level]);
        EXPECT_EQ(session().LevelIndexToSpawn(), level % 3);
        // The session is the same, and the in-memory record kept its changes.
        EXPECT_EQ(session().design(), design);
        EXPECT_EQ(session().saves(), saves);
        EXPECT_EQ(saves->record().currentMoney, 123);
        // The saved level itself keeps rising and is not wrapped; at level 3 the record holds 3
        // while the index to spawn is 0.
        EXPECT_EQ(saves->record().currentLevel, level);
        // More than one would mean that objects of the previous scene survived the reload.
        EXPECT_EQ(Count("Level"), 1);
        EXPECT_EQ(Count("LevelA") + Count("LevelB") + Count("LevelC"), 1);
        // The copy keeps the template's pose, at the scene's root.
        engine::Object* copy = world.FindFirst<LevelConfig>()->object().parent() == nullptr
                                   ? &world.FindFirst<LevelConfig>()->object()
                                   : nullptr;
        // The pointer is null when the copy has a parent, so this also checks that it stands at
        // the root.
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->transform().position(), engine::Vec3(0, 0, 5));

        // Advances the saved level before the reload, so that the generator of the next scene
        // picks the following template.
        LevelFlow::Of(world).CompleteLevel();
        // Emptied before the reload, so that the next round's count of one covers the new scene's
        // announcement alone.
        LevelProbe::seen.clear();
        // Only requests the scene; the swap waits for the end of the next frame. That is why one
        // frame is run here and the next round runs another, which is the first frame of the new
        // scene.
        world.LoadScene("level");
        engine::RunFrame(world, kDt);  // this frame ends with the reload
        EXPECT_EQ(GameEvents::OnLevelGenerated.size(), 1u) << "the old probe removed its handler";
    }
    // The message is evaluated only when the check fails, so errors[0] is not read from an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(LevelFlowTest, TheSavedLevelOverrideChoosesTheFirstLevel) {
    // The override wins over the authored level 0: 5 % 3 = 2, the third template.
    Load(5);
    engine::RunFrame(world, kDt);
    EXPECT_EQ(LevelProbe::seen, std::vector<std::string>{"LevelC/33"});
}

TEST_F(LevelFlowTest, AHandPlacedLevelIsAnnouncedWhenTheGeneratorMustNotCopyOne) {
    Write(content / "scenes/level.json",
          Scene(R"(, "doNotInstantiateLevel": true)",
                R"(, {"name": "Placed", "components": [{"type": "LevelConfig", "numberOfBigEnemies": 2}]})"));
    Load();
    engine::RunFrame(world, kDt);
    // The placed level sets no cap in the scene, so the 100 is LevelConfig's own default.
    EXPECT_EQ(LevelProbe::seen, std::vector<std::string>{"Placed/100"});
    EXPECT_EQ(Count("LevelA") + Count("LevelB") + Count("LevelC"), 0);
    EXPECT_EQ(world.FindFirst<LevelConfig>()->numberOfBigEnemies, 2);
}

TEST_F(LevelFlowTest, ATemplateWithoutLevelConfigIsReportedAndNotAnnounced) {
    // Replaces the template that saved level 0 selects, so the generator meets it on the first
    // frame.
    Write(content / "levels/a.json", R"({"name": "Bare"})");
    Load();
    engine::RunFrame(world, kDt);
    // Empty means that the event was not raised at all; an announcement without a config would
    // have left "null" here.
    EXPECT_TRUE(LevelProbe::seen.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Bare' has no LevelConfig"), std::string::npos) << errors[0];
}

TEST_F(LevelFlowTest, ARepeatedTerrainKeyInTheDesignIsAWarningAndTheGamePlaysTheFirst) {
    std::string design = kDesign;
    // The 13 characters are the length of the searched text {"key": "mud". Afterwards the table
    // holds ice twice, first with 1.4 and then with 0.5.
    design.replace(design.find(R"({"key": "mud")"), 13, R"({"key": "ice")");
    Write(content / "design.json", design);
    Load();
    engine::RunFrame(world, kDt);
    EXPECT_EQ(LevelProbe::seen, std::vector<std::string>{"LevelA/11"}) << "the game loads and plays";
    EXPECT_TRUE(library.errors().empty()) << library.errors()[0];
    // The fault lands among the warnings and not the errors, and the index [1] in its text points
    // at the second entry, the repeated one.
    ASSERT_EQ(library.warnings().size(), 1u);
    EXPECT_NE(library.warnings()[0].find("design.json: design: GameDesignAsset.terrainsSpeedMultipliers[1]: Repeating Key"),
              std::string::npos)
        << library.warnings()[0];
    const auto& speeds = library.AssetComponent<GameDesignAsset>("design")->terrainsSpeedMultipliers;
    EXPECT_EQ(speeds.size(), 1u);
}

TEST_F(LevelFlowTest, CompletingAdvancesAndSavesFailingSavesAndAReloadIsAskedForOnce) {
    Load(1);
    LevelFlow& flow = LevelFlow::Of(world);
    // Reads and decodes the file anew on each call, so it shows what was really saved, whatever
    // the record in memory holds.
    auto onDisk = [&] {
        std::ifstream in(data / "playerData.dat", std::ios::binary);
        return SaveFileCodec::Decode(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
    };
    std::vector<int32_t> completed;
    struct Listener {
        std::vector<int32_t>* levels;
        SaveStore* saves;
        void Completed(int32_t level, int32_t) {
            // Each completion adds two numbers, the level that was finished and the level in the
            // record at that moment; finishing level 1 gives {1, 2}.
            levels->push_back(level);
            levels->push_back(saves->record().currentLevel);  // already advanced when handlers run
        }
    } listener{&completed, session().saves()};
    // Declared after the listener, so it is destroyed before the object it points to.
    engine::Connection c = GameEvents::OnLevelCompleted.Connect(&listener, &Listener::Completed);
    flow.CompleteLevel();
    EXPECT_EQ(completed, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(onDisk()->currentLevel, 2) << "the end of an attempt is written at once";
    // Changed in memory only; finding 9 on disk afterwards proves that FailLevel wrote the file.
    session().saves()->record().currentMoney = 9;
    flow.FailLevel();
    EXPECT_EQ(session().savedLevel(), 2) << "a failure does not advance";
    EXPECT_EQ(onDisk()->currentMoney, 9);

    // A new value again, since the 9 from the failure is already on disk and would not show
    // whether Reload saves.
    session().saves()->record().currentMoney = 10;
    // No frame runs between the two calls, so the first request is still pending at the second,
    // which is refused and leaves the pending scene as it was.
    EXPECT_TRUE(flow.Reload());
    EXPECT_FALSE(flow.Reload()) << "one reload per frame";
    EXPECT_EQ(onDisk()->currentMoney, 10) << "a reload is a save point";
    EXPECT_EQ(world.pendingScene(), "level");
}

TEST_F(LevelFlowTest, WithoutAnOpenSessionTheFlowAdvancesNothingAndSavesNothing) {
    std::vector<int32_t> completed;
    struct Listener {
        std::vector<int32_t>* levels;
        void Completed(int32_t level, int32_t) { levels->push_back(level); }
    } listener{&completed};
    engine::Connection c = GameEvents::OnLevelCompleted.Connect(&listener, &Listener::Completed);
    // Load was not called, so the session is closed. Handlers are still told, with level 0, but
    // the saved level stays at 0 and no file appears.
    LevelFlow::Of(world).CompleteLevel();
    EXPECT_EQ(completed, std::vector<int32_t>{0});
    EXPECT_EQ(session().savedLevel(), 0);
    EXPECT_FALSE(fs::exists(data / "playerData.dat"));
}

TEST_F(LevelFlowTest, ASessionFileThatIsMissingOrLacksAPartIsNamedAndOpensNothing) {
    // In order: no file, a file without one of the needed components, and a complete file with a
    // value out of range. Each must be reported with the place at fault.
    const struct {
        const char* text;  // null: no file
        const char* error;
    } cases[] = {
        {nullptr, "asset \"session\" not found (no file session.json)"},
        {R"({"name": "session", "components": [{"type": "GameDesign", "gameDesignAsset": "design"},
            {"type": "SDKManager"}]})",
         "session.json: session: has no SaveLoadManager component"},
        {R"({"name": "session", "components": [{"type": "GameDesign", "gameDesignAsset": "design"},
            {"type": "SaveLoadManager", "playerData": {"currentLevel": -1}}, {"type": "SDKManager"}]})",
         "session.json: session: SaveLoadManager.playerData.currentLevel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // A new directory for each case, so that no session file of an earlier case is found by
        // the next.
        testsupport::TempDir dir;
        if (c.text) Write(dir.path() / "session.json", c.text);
        // The design is valid in each case, which leaves the session file as the one thing that
        // can fail.
        Write(dir.path() / "design.json", R"({"name": "design", "components": [{"type": "GameDesignAsset", "levels": []}]})");
        engine::ContentLibrary lib(dir.path());
        engine::World w;
        std::string error;
        EXPECT_FALSE(w.Service<Session>().Open(lib, {}, error));
        // Searching backwards from position 0 matches only at the start, so this tests a prefix.
        // The third case relies on it: it fixes the path of the field and leaves the rest of the
        // message open.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_FALSE(w.Service<Session>().isOpen());
        // The session must not be left half open: after a failed Open there is no save store to
        // write through.
        EXPECT_EQ(w.Service<Session>().saves(), nullptr);
    }
}

}  // namespace
