// The settings file: its form, what reads as damaged, and the damaged file set aside.
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/feedback/GameSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(GameSettings, ParsesWhatTheGameWritesAndToleratesWhatANewerOneMight) {
    const game::GameSettings off{.sound = false, .music = true, .haptics = false};
    // One switch differs from the other two, so a mix-up of fields in writing or reading would
    // show. The null pointer stands for a caller who does not want the reason.
    EXPECT_EQ(game::GameSettingsFile::Parse(game::GameSettingsFile::Format(off), nullptr), off);
    // Unknown keys are passed over, and the switches the text leaves out, sound and haptics, read
    // as on.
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
    // A value of the wrong type makes the whole file damaged instead of being converted: 0 is not
    // taken for false, nor "off" for a switch that is off.
    for (const Case& c : damaged) {
        std::string why;
        EXPECT_FALSE(game::GameSettingsFile::Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why, c.reason) << c.text;
    }
    // A bad value is quoted clipped and escaped, however long the file makes it.
    std::string why;
    EXPECT_FALSE(game::GameSettingsFile::Parse(R"({"music":")" + std::string(4000, 'x') + "\x1b[2J\"}", &why));
    EXPECT_LT(why.size(), 160u) << why;
    EXPECT_EQ(why.find('\x1b'), std::string::npos) << why;
}

// EIO, permission denied: the file may hold the player's switches; not proven damaged, it is
// kept, and replaced only once it reads again.
TEST(GameSettings, AFileThatCannotBeReadNowIsKeptNotSetAside) {
    testsupport::TempDir dir;
    engine::DataDirectory::Set(dir.path());
    const game::GameSettings quiet{.sound = false, .music = false, .haptics = true};
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(dir / "settings.json") << game::GameSettingsFile::Format(quiet);
    const std::string before = engine::Files::Read(dir / "settings.json", 100).value();
    using Op = engine::Files::Operation;
    bool failing = true;
    // Returning 0 lets an operation through; reads alone fail, and just while the flag is set. The
    // flag is captured by reference, so clearing it later makes the same file readable again.
    engine::Files::SetFaultHookForTesting([&](Op op) { return failing && op == Op::ReadSome ? EIO : 0; });
    std::vector<std::string> errors;
    auto oldSink = engine::Log::SetSink([&](engine::LogLevel, std::string_view t) { errors.emplace_back(t); });

    EXPECT_EQ(game::GameSettingsFile::Load(), game::GameSettings{}) << "the defaults play";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot be read now"), std::string::npos) << errors[0];
    EXPECT_FALSE(engine::Files::Exists(dir / "settings.json.unreadable")) << "not set aside";
    std::string why;
    // Saving has to refuse here, since writing over a file that could not be read would lose the
    // switches it may hold.
    EXPECT_FALSE(game::GameSettingsFile::Save(game::GameSettings{.sound = false}, &why));
    EXPECT_NE(why.find("still cannot be read"), std::string::npos) << why;
    // The fault is lifted first because the comparison below reads through the same hook.
    failing = false;
    EXPECT_EQ(engine::Files::Read(dir / "settings.json", 100).value(), before) << "kept as it was";

    const game::GameSettings chosen{.sound = true, .music = false, .haptics = false};
    EXPECT_TRUE(game::GameSettingsFile::Save(chosen, &why)) << why;
    EXPECT_EQ(game::GameSettingsFile::Load(), chosen);
    // The hook and the sink refer to locals of this test, so both must be taken off before it
    // returns.
    engine::Files::SetFaultHookForTesting({});
    engine::Log::SetSink(std::move(oldSink));
}

TEST(GameSettings, ADamagedFileIsSetAsideAndTheDefaultsPlay) {
    testsupport::TempDir dir;
    engine::DataDirectory::Set(dir.path());
    EXPECT_EQ(game::GameSettingsFile::Load(), game::GameSettings{}) << "no file: the defaults";
    std::ofstream(dir / "settings.json") << R"({"sound": fal)";
    // The usual name for a damaged file is already taken, so the new one has to go to the name
    // ending in -2 and leave the earlier one untouched.
    std::ofstream(dir / "settings.json.unreadable") << "an earlier one";
    EXPECT_EQ(game::GameSettingsFile::Load(), game::GameSettings{});
    EXPECT_FALSE(engine::Files::Exists(dir / "settings.json"));
    // A missing file gives an empty string here, which fails the comparison instead of throwing.
    EXPECT_EQ(engine::Files::Read(dir / "settings.json.unreadable-2", 100).value_or(""), R"({"sound": fal)");
    EXPECT_EQ(engine::Files::Read(dir / "settings.json.unreadable", 100).value_or(""), "an earlier one");

    const game::GameSettings quiet{.sound = false, .music = false, .haptics = true};
    // With the damaged file out of the way, saving works again and the next load returns what was
    // saved.
    ASSERT_TRUE(game::GameSettingsFile::Save(quiet));
    EXPECT_EQ(game::GameSettingsFile::Load(), quiet);
}

}  // namespace
