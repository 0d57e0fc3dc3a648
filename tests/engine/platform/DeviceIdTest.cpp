/*
 * Checks that a device id is made once per data directory, survives restarts, and is replaced only
 * when its file is damaged, and that the data directory follows an override first and the
 * environment after it. Each id test runs LoadOrCreate on a directory it controls, then compares
 * the returned id, the bytes in the file and the captured warnings. The log sink, the fault hook,
 * the data directory and the environment belong to the whole process, so each test that changes
 * one puts it back before it ends.
 */
#include "engine/platform/DataDirectory.h"
#include "engine/platform/DeviceId.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

using namespace engine;
using testsupport::TempDir;

namespace {

// Collects warnings while alive.
struct LogCapture {
    std::vector<std::string> lines;
    Log::Sink old;
    LogCapture() {
        // The sink holds this object's address, so a LogCapture must stay where it was built until
        // its destructor has put the old sink back.
        old = Log::SetSink([this](LogLevel level, std::string_view text) {
            if (level >= LogLevel::Warn) lines.emplace_back(text);
        });
    }
    ~LogCapture() { Log::SetSink(std::move(old)); }
};

// Binary mode keeps line ends as they are stored. A file that cannot be opened reads as an empty
// string.
std::string FileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DeviceId, MadeOnceAndStableAcrossRuns) {
    TempDir dir;
    LogCapture log;
    const std::string id = DeviceId::LoadOrCreate(dir.path());
    EXPECT_TRUE(DeviceId::IsWellFormed(id)) << id;
    EXPECT_EQ(FileText(dir / "deviceId"), id + "\n");
    EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id);
    EXPECT_TRUE(log.lines.empty());

    // An empty directory must give a new id; one derived from the machine or the process would
    // come out equal here.
    TempDir other;
    EXPECT_NE(DeviceId::LoadOrCreate(other.path()), id);
}

TEST(DeviceId, DamagedFileIsReplacedWithAWarning) {
    // Each entry misses the form of 32 lower-case hex digits in one way. The NUL entry is exactly
    // 32 bytes (16 digits, the NUL, 14 digits and the literal's own terminator), so its length
    // alone cannot give it away. Its literal is split because \012 would be read as a single octal
    // escape.
    const std::string cases[] = {
        "",
        "not hex at all",
        std::string(31, 'a'),
        std::string(33, 'a'),
        "0123456789ABCDEF0123456789ABCDEF",  // upper case is not what we write
        std::string("0123456789abcdef\0" "123456789abcde", 32),
        std::string(5000, '7'),
    };
    for (const std::string& content : cases) {
        TempDir dir;
        // The unnamed stream is closed at the end of this statement, so the content is on disk
        // before LoadOrCreate looks.
        std::ofstream(dir / "deviceId", std::ios::binary) << content;
        LogCapture log;
        const std::string id = DeviceId::LoadOrCreate(dir.path());
        EXPECT_TRUE(DeviceId::IsWellFormed(id)) << content;
        ASSERT_EQ(log.lines.size(), 1u) << content;
        EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
        EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id) << "replacement is stored";
    }
}

TEST(DeviceId, AFileThatCannotBeReadNowIsKeptAndTheRunUsesAnIdOfItsOwn) {
    TempDir dir;
    const std::string id = DeviceId::LoadOrCreate(dir.path());
    using Op = Files::Operation;
    const struct {
        const char* what;
        Op op;
        int error;
    } faults[] = {{"I/O error", Op::ReadSome, EIO}, {"permission denied", Op::OpenToRead, EACCES}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        // Returning 0 lets an operation go ahead, and an errno value makes it fail. The hook
        // refers to f, so it must be gone before the next round.
        Files::SetFaultHookForTesting([&](Op op) { return op == f.op ? f.error : 0; });
        LogCapture log;
        const std::string now = DeviceId::LoadOrCreate(dir.path());
        Files::SetFaultHookForTesting({});
        EXPECT_TRUE(DeviceId::IsWellFormed(now));
        EXPECT_NE(now, id);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("cannot be read now"), std::string::npos) << log.lines[0];
        // A failed read says nothing about the content, so the stored id must survive it;
        // overwriting would lose the id for good.
        EXPECT_EQ(FileText(dir / "deviceId"), id + "\n") << "kept";
        EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id) << "read again next launch";
    }
}

TEST(DeviceId, HandWrittenIdWithLineEndIsKept) {
    TempDir dir;
    const std::string id = "00112233445566778899aabbccddeeff";
    std::ofstream(dir / "deviceId", std::ios::binary) << id << "\r\n";
    LogCapture log;
    EXPECT_EQ(DeviceId::LoadOrCreate(dir.path()), id);
    EXPECT_TRUE(log.lines.empty());
}

TEST(DeviceId, UnwritableSpotStillGivesAnId) {
    TempDir dir;
    std::filesystem::create_directory(dir / "deviceId");  // a directory where the file belongs
    LogCapture log;
    EXPECT_TRUE(DeviceId::IsWellFormed(DeviceId::LoadOrCreate(dir.path())));
    // At least one, because reading and storing may each give a warning.
    EXPECT_GE(log.lines.size(), 1u);
}

TEST(DeviceId, GetFollowsTheCurrentDataDirectory) {
    TempDir a, b;
    DataDirectory::Set(a.path());
    const std::string idA = DeviceId::Get();
    DataDirectory::Set(b.path());
    const std::string idB = DeviceId::Get();
    DataDirectory::Set(a.path());
    // Going back to the first directory catches an id that is made afresh on every call; the next
    // check catches one that is cached regardless of directory.
    EXPECT_EQ(DeviceId::Get(), idA);
    EXPECT_NE(idA, idB);
    DataDirectory::Set({});
}

TEST(DataDirectory, SetOverridesTheFallbackWhichFollowsTheEnvironment) {
    auto restore = [](const char* name, std::optional<std::string> value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    };
    // Copies the value, since a later setenv may invalidate the pointer getenv returned.
    auto get = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto oldXdg = get("XDG_DATA_HOME"), oldHome = get("HOME");

    struct Case { const char* xdg; const char* home; std::string expected; };
    const Case cases[] = {
        {"/xdg", "/home/u", "/xdg/flexfling"},
        {"relative/xdg", "/home/u", "/home/u/.local/share/flexfling"},  // XDG ignores relative paths
        {nullptr, "/home/u", "/home/u/.local/share/flexfling"},
        {nullptr, nullptr, "flexfling-data"},
    };
    // An override would win over the environment, so it is cleared before the cases run.
    DataDirectory::Set({});
    for (const Case& c : cases) {
        restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
        restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        EXPECT_EQ(DataDirectory::Get(), std::filesystem::path(c.expected));
    }
    DataDirectory::Set("/chosen");
    EXPECT_EQ(DataDirectory::Get(), std::filesystem::path("/chosen"));
    EXPECT_EQ(DataDirectory::PathOf("playerData.dat"), std::filesystem::path("/chosen/playerData.dat"));
    DataDirectory::Set({});
    // A failed EXPECT does not leave the test, so the old environment is restored in that case
    // too.
    restore("XDG_DATA_HOME", oldXdg);
    restore("HOME", oldHome);
}

TEST(DataDirectory, EnsureCreatesNestedDirectories) {
    TempDir dir;
    DataDirectory::Set(dir / "a" / "b");
    EXPECT_TRUE(DataDirectory::Ensure());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
    std::ofstream(dir / "file") << "x";
    // A regular file stands where a parent directory is needed, so creation fails even for root.
    DataDirectory::Set(dir / "file" / "sub");
    std::string error;
    EXPECT_FALSE(DataDirectory::Ensure(&error));
    EXPECT_NE(error.find("file/sub"), std::string::npos) << error;
    DataDirectory::Set({});
}
