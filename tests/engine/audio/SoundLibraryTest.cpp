// Reading clip facts from Ogg Vorbis headers, and the cue bank's load-time checks.
#include "engine/audio/AudioTypes.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds real and damaged clip bytes to SoundLibrary::ReadOggInfo, tries names against ValidName,
// and loads cue banks through a ContentLibrary to check the errors they give. Clip supplies the
// bytes, reading at most 4 MiB; when a read fails it marks the test as failed and returns an empty
// string. The bank tests must register the audio types before they load anything. The last test
// joins both halves by looking up each clip of the game's bank in the shared library.
std::string Clip(const char* name) {
    auto bytes = engine::Files::Read(std::filesystem::path(FF_SOURCE_DIR) / "content/sounds" / (std::string(name) + ".ogg"), 1 << 22);
    EXPECT_TRUE(bytes) << name;
    return bytes.value_or("");
}

TEST(SoundLibrary, ReadsRateChannelsAndLengthFromTheHeaders) {
    std::string error;
    auto info = engine::SoundLibrary::ReadOggInfo(Clip("music_islands"), &error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->sampleRate, 22050);
    // The tolerance of 1 ms is about 22 samples at this rate.
    EXPECT_NEAR(info->seconds, 16.0, 1e-3);
}

TEST(SoundLibrary, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = Clip("gem");
    std::string vorbisless = good;
    // An Ogg page has 27 fixed bytes, the last of which (index 26) counts the entries of the
    // segment table that follows. The packet starts after that table with one type byte, so the
    // tag is at 28 plus the count, or 29 for a single segment. The cast keeps a count above 127
    // from turning negative where char is signed.
    vorbisless[28 + static_cast<uint8_t>(good[26])] = 'X';  // the packet's "vorbis" tag
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not an Ogg file"},
        {"text", "hello, this is not a sound at all", "not an Ogg file"},
        {"header only", good.substr(0, 30), "not an Ogg Vorbis stream"},
        {"another codec", vorbisless, "not an Ogg Vorbis stream"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::SoundLibrary::ReadOggInfo(c.bytes, &error)) << c.what;
        EXPECT_EQ(error, c.reason) << c.what;
    }
}

TEST(SoundLibrary, NamesCannotLeaveTheFolder) {
    // The dot is refused as well, so a name cannot carry its own extension.
    for (const char* bad : {"", "../x", "a/b", "Gem", "gem.ogg", "a b"}) EXPECT_FALSE(engine::SoundLibrary::ValidName(bad)) << bad;
    for (const char* good : {"gem", "punch_a", "music_2"}) EXPECT_TRUE(engine::SoundLibrary::ValidName(good)) << good;
}

TEST(SoundBank, BadCuesAreReportedAtTheirField) {
    engine::TypeRegistry registry;
    engine::RegisterAudioTypes(registry);
    engine::ContentLibrary content(std::filesystem::path(FF_SOURCE_DIR) / "tests/engine/audio/fixtures", registry);
    // One bad cue is enough to withhold the whole bank, yet the checks go on: the four problems
    // below come from this single load.
    EXPECT_EQ(content.AssetComponent<engine::SoundBank>("bad_bank"), nullptr);
    std::string all;
    // Joined into one text, so the searches depend neither on the order of the errors nor on how
    // many there are.
    for (const std::string& e : content.errors()) all += e + "\n";
    EXPECT_NE(all.find("bad_bank: SoundBank.cues.loud.volume: must be within 0 .. 1, got 1.5"), std::string::npos) << all;
    EXPECT_NE(all.find("bad_bank: SoundBank.cues.empty.clips: a cue needs at least one clip"), std::string::npos) << all;
    EXPECT_NE(all.find("bad_bank: SoundBank.cues.escape.clips[0]: '../design' is not a sound name"), std::string::npos) << all;
    EXPECT_NE(all.find("bad_bank: SoundBank.cues.wobbly.pitchJitter: must be within 0 .. 0.5, got 0.9"), std::string::npos) << all;
}

TEST(SoundBank, TheGamesBankNamesOnlyClipsThatExist) {
    engine::TypeRegistry registry;
    engine::RegisterAudioTypes(registry);
    engine::ContentLibrary content(std::filesystem::path(FF_SOURCE_DIR) / "content", registry);
    const engine::SoundBank* bank = content.AssetComponent<engine::SoundBank>("sounds/cues");
    ASSERT_TRUE(bank) << (content.errors().empty() ? "" : content.errors().front());
    // Must come before Find, since an earlier test in the same process may have left the shared
    // library on another folder.
    engine::SoundLibrary::Shared().SetDirectory(std::filesystem::path(FF_SOURCE_DIR) / "content/sounds");
    for (const auto& [name, cue] : bank->cues)
        for (const std::string& clip : cue.clips) EXPECT_TRUE(engine::SoundLibrary::Shared().Find(clip)) << name << ": " << clip;
}

}  // namespace
