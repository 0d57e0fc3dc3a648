// The settings file: its form, what reads as damaged, and the damaged file set aside.
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "game/feedback/GameSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(GameSettings, ParsesWhatTheGameWritesAndToleratesWhatANewerOneMight) {
    const game::GameSettings off{.sound = false, .music = true, .haptics = false};
    EXPECT_EQ(game::GameSettingsFile::Parse(game::GameSettingsFile::Format(off), nullptr), off);
    EXPECT_EQ(game::GameSettingsFile::Parse(R"({"music":false,"volume":0.5,"version":7})", nullptr),
              (game::GameSettings{.sound = true, .music = false, .haptics = true}));
    struct Case {
        const char* text;
        const char* reason;
    } damaged[] = {
        {"", "not a JSON object"},
        {R"({"sound":tru)", "not a JSON object"},
        {"[true,false]", "not a JSON object"},
        {R"({"sound":"off"})", R"(sound: expected true or false, got "off")"},
        {R"({"haptics":0})", "haptics: expected true or false, got 0"},
    };
    for (const Case& c : damaged) {
        std::string why;
        EXPECT_FALSE(game::GameSettingsFile::Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why, c.reason) << c.text;
    }
}

TEST(GameSettings, ADamagedFileIsSetAsideAndTheDefaultsPlay) {
    testsupport::TempDir dir;
    engine::DataDirectory::Set(dir.path());
    EXPECT_EQ(game::GameSettingsFile::Load(), game::GameSettings{}) << "no file: the defaults";
    std::ofstream(dir / "settings.json") << R"({"sound": fal)";
    std::ofstream(dir / "settings.json.unreadable") << "an earlier one";
    EXPECT_EQ(game::GameSettingsFile::Load(), game::GameSettings{});
    EXPECT_FALSE(engine::Files::Exists(dir / "settings.json"));
    EXPECT_EQ(engine::Files::Read(dir / "settings.json.unreadable-2", 100).value_or(""), R"({"sound": fal)");
    EXPECT_EQ(engine::Files::Read(dir / "settings.json.unreadable", 100).value_or(""), "an earlier one");

    const game::GameSettings quiet{.sound = false, .music = false, .haptics = true};
    ASSERT_TRUE(game::GameSettingsFile::Save(quiet));
    EXPECT_EQ(game::GameSettingsFile::Load(), quiet);
}

}  // namespace
