// The saved record and its file as a run's session holds them: first runs, save points,
// the saved-level override, damaged and unreadable files, and the level flow's save points.
#include "game/core/GameEvents.h"
#include "game/flow/LevelFlow.h"
#include "game/save/SaveFileCodec.h"
#include "game/save/SaveStore.h"
#include "game/session/Session.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/FileLock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

using game::Environment;
using game::PlayerData;
using game::SaveFileCodec;
using game::SaveStore;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Leaving out envs stores nullopt, which is a different value from an engaged but empty list.
// Tests that care about the difference pass std::vector<Environment>{} explicitly.
PlayerData Record(int level, int money, std::optional<std::vector<Environment>> envs = std::nullopt) {
    PlayerData p;
    p.currentLevel = level;
    p.currentMoney = money;
    p.environmentsUnlocked = std::move(envs);
    return p;
}

// A file that cannot be opened gives an empty result, because an iterator on a failed stream
// equals the end iterator at once. A missing file therefore looks like an empty one here, and
// tests that must tell them apart ask fs::exists as well.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces whatever the file held. The stream closes when the function returns, so the bytes are
// flushed before a store opens the file.
void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
// Decodes the file with the codec, going round the store, so it shows what is on disk and not what
// the running session holds. Compared with a PlayerData, an empty optional is simply unequal; the
// tests that use -> on the result rely on the file being decodable.
std::optional<PlayerData> FileRecord(const fs::path& p) { return SaveFileCodec::Decode(ReadBytes(p)); }

// Gives a test its own data directory and lets it play several runs in it one after another. A run
// is a World whose Session opens the store, and error lines from these runs gather in errors, so a
// test can check both what was reported and how often.
class SaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataDirectory::Set(dir.path());
        // Keeps only the lines of level Error and passes nothing on to the previous sink. The sink
        // captures this, so it must be replaced before the fixture is destroyed.
        oldSink = engine::Log::SetSink([this](engine::LogLevel l, std::string_view t) {
            if (l == engine::LogLevel::Error) errors.emplace_back(t);
        });
    }
    void TearDown() override {
        // The hook goes first: it may refer to the test body's locals, which are gone now.
        engine::Files::SetFaultHookForTesting({});
        EndRun();  // the session saves into the test's directory
        // Restored after the run has ended, so that an error from the last save still goes to this
        // fixture. The data directory is reset last for a similar reason: the ending session still
        // writes there.
        engine::Log::SetSink(std::move(oldSink));
        engine::DataDirectory::Set({});
    }

    // The store of a new run whose authored first-run record is `authored`, opened as the app
    // opens the session (the data directory the platform's, no outside services).
    SaveStore& Create(const PlayerData& authored, std::optional<int> savedLevel = std::nullopt) {
        // The old run must be gone before the new world is built. Assigning to world alone would
        // construct the new World first and destroy the old one afterwards, so the old session's
        // last save would come too late.
        EndRun();
        world = std::make_unique<engine::World>();
        game::SessionOptions options;
        options.savedLevel = savedLevel;
        options.makeServices = [](const game::ServiceSettings&) { return game::GameServices::Set{}; };
        session().Open(nullptr, authored, {}, std::move(options));
        // The reference belongs to the current run: the next Create or EndRun destroys the
        // session, and the reference dangles from then on.
        return *session().saves();
    }
    // The end of the run: the session goes with its world.
    void EndRun() { world.reset(); }
    // Needs a run in progress, since world is null before the first Create and after EndRun.
    game::Session& session() { return world->Service<game::Session>(); }

    fs::path SaveFile() const { return dir / "playerData.dat"; }

    // Declared before world and so destroyed after it, which keeps the directory in place for as
    // long as a session could still write to it.
    testsupport::TempDir dir;
    std::unique_ptr<engine::World> world;
    // Grows across the runs of one test. Tests that loop over cases clear it themselves before
    // they count lines.
    std::vector<std::string> errors;
    engine::Log::Sink oldSink;
};

TEST_F(SaveStoreTest, FirstRunCreatesTheFileFromTheAuthoredRecord) {
    const PlayerData authored = Record(0, 25, std::vector<Environment>{});
    SaveStore& m = Create(authored);
    EXPECT_EQ(session().saves(), &m);
    EXPECT_EQ(m.path(), SaveFile());
    ASSERT_TRUE(fs::exists(SaveFile())) << "the file exists right after the session opens";
    EXPECT_EQ(FileRecord(SaveFile()), authored);
    EXPECT_EQ(m.record(), authored);
    // Both calls must give the same object: the tests change progress by writing through record(),
    // and a copy would lose those changes.
    EXPECT_EQ(&m.record(), &m.record());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SaveStoreTest, AnExistingFileReplacesTheAuthoredRecord) {
    const PlayerData saved = Record(4, 300, std::vector{Environment::desertOfPower});
    WriteBytes(SaveFile(), SaveFileCodec::Encode(saved));
    // The authored record differs from the saved one in level, money and environments, so the
    // comparison would show a field wrongly taken from it.
    SaveStore& m = Create(Record(0, 0));
    EXPECT_EQ(m.record(), saved);
}

TEST_F(SaveStoreTest, PausingWritesTheFileAndResumingDoesNot) {
    SaveStore& m = Create(Record(0, 0));
    m.record().currentMoney = 77;
    // The argument false stands for resuming. The file must still hold the 0 written when the
    // session opened; the pause that follows, with true, brings it to 77.
    world->NotifyApplicationPause(false);
    EXPECT_EQ(FileRecord(SaveFile())->currentMoney, 0);
    world->NotifyApplicationPause(true);
    EXPECT_EQ(FileRecord(SaveFile())->currentMoney, 77);
}

TEST_F(SaveStoreTest, TheEndOfTheSessionWritesTheFile) {
    SaveStore& m = Create(Record(0, 0));
    m.record().currentLevel = 9;
    // Destroys the session and with it the store behind m, so the check below reads the file only.
    EndRun();
    EXPECT_EQ(FileRecord(SaveFile())->currentLevel, 9);
}

TEST_F(SaveStoreTest, ASessionOpensOnceASecondOpenNeitherLoadsNorSaves) {
    SaveStore& live = Create(Record(1, 10));
    live.record().currentMoney = 11;  // not saved yet
    // Four different records are in play so that a mistake can be recognised by its numbers: a
    // reload would put 5 and 50 into the live record, a save would put 1 and 11 into the file, and
    // taking the new authored record would show 2 and 20.
    WriteBytes(SaveFile(), SaveFileCodec::Encode(Record(5, 50)));
    const Bytes before = ReadBytes(SaveFile());

    session().Open(nullptr, Record(2, 20), {}, {});
    EXPECT_EQ(session().saves(), &live);
    EXPECT_EQ(live.record(), Record(1, 11)) << "the live record is untouched";
    EXPECT_EQ(ReadBytes(SaveFile()), before) << "nothing was read or written";
}

TEST_F(SaveStoreTest, TheSavedLevelOverrideSetsOnlyTheLevelOfTheFirstRecordRead) {
    WriteBytes(SaveFile(), SaveFileCodec::Encode(Record(2, 10, std::vector{Environment::punchIslands})));
    // The 7 takes the place of the file's level 2 in the held record, while the money of 10 and
    // the unlocked environment still come from the file.
    SaveStore& m = Create(Record(0, 0), 7);
    EXPECT_EQ(m.record(), Record(7, 10, std::vector{Environment::punchIslands}));
    EXPECT_EQ(FileRecord(SaveFile())->currentLevel, 2) << "the file follows at the next save point";
}

TEST_F(SaveStoreTest, TheSavedLevelOverrideAppliesOnAFirstRunToo) {
    // With no file to read, the override lands on the authored record: level 0 becomes 3 and the
    // money stays 5.
    SaveStore& m = Create(Record(0, 5), 3);
    EXPECT_EQ(m.record(), Record(3, 5));
}

TEST_F(SaveStoreTest, DeletingTheFileKeepsTheRecordForTheNextSave) {
    SaveStore& m = Create(Record(6, 60));
    // Removes the file but not the record in memory, which is why the Save below can write the
    // same 6 and 60 again.
    m.DeleteFile();
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_EQ(m.record(), Record(6, 60));
    m.Save();
    EXPECT_EQ(FileRecord(SaveFile()), Record(6, 60));
}

TEST_F(SaveStoreTest, AFailedWriteLeavesThePreviousFileAndTheNextSaveTriesAgain) {
    SaveStore& m = Create(Record(1, 1));
    m.record().currentLevel = 2;
    // The hook answers with an errno value to make an operation fail and with 0 to let it go
    // ahead. Here only writes fail, as on a full disk.
    engine::Files::SetFaultHookForTesting([](engine::Files::Operation op) {
        return op == engine::Files::Operation::Write ? ENOSPC : 0;
    });
    m.Save();
    engine::Files::SetFaultHookForTesting({});
    // The failed save must not have touched the old file: it still says level 1 although the held
    // record is at 2. The second save, with the hook gone, writes level 2 and money 1.
    EXPECT_EQ(FileRecord(SaveFile()), Record(1, 1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot save progress"), std::string::npos) << errors[0];
    m.Save();
    EXPECT_EQ(FileRecord(SaveFile()), Record(2, 1));
}

TEST_F(SaveStoreTest, ARecordTheFileCannotHoldIsNotWrittenAndThePreviousFileStays) {
    SaveStore& m = Create(Record(3, 30, std::vector{Environment::punchIslands}));
    const Bytes before = ReadBytes(SaveFile());
    const struct {
        const char* name;
        PlayerData record;
    } refused[] = {
        {"17,000 environments", Record(3, 30, std::vector<Environment>(17000, Environment::desertOfPower))},
        {"negative money", Record(3, -1, std::nullopt)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count of one below means one error line per refused
        // save.
        errors.clear();
        m.record() = c.record;
        m.Save();
        EXPECT_EQ(ReadBytes(SaveFile()), before);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("cannot save progress"), std::string::npos) << errors[0];
    }
    // The held record is still the last refused one, with money -1, so the good values can only
    // come from the file.
    EXPECT_EQ(FileRecord(SaveFile()), Record(3, 30, std::vector{Environment::punchIslands}));
}

TEST_F(SaveStoreTest, CompletingTheLastLevelTheRecordCanCountKeepsIt) {
    // One more than 2147483647 does not fit an int32_t, so completing this level must leave the
    // number as it is instead of wrapping to a negative level, which the store would refuse to
    // load.
    SaveStore& m = Create(Record(std::numeric_limits<int32_t>::max(), 0));
    game::LevelFlow::Of(*world).CompleteLevel();
    EXPECT_EQ(m.record().currentLevel, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(FileRecord(SaveFile())->currentLevel, std::numeric_limits<int32_t>::max());
}

TEST_F(SaveStoreTest, TemporariesAKilledSaveLeftAreRemovedAtStart) {
    WriteBytes(SaveFile(), SaveFileCodec::Encode(Record(2, 2)));
    WriteBytes(dir / ".playerData.dat.tmp.1.0", {1, 2});
    WriteBytes(dir / ".playerData.dat.tmp.q8w7e6r5t4y3", {3});
    SaveStore& m = Create(Record(0, 0));
    EXPECT_EQ(m.record(), Record(2, 2));
    std::vector<std::string> names;
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    // The lock file is expected in the list because the session is still running.
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"playerData.dat", "playerData.lock"}));
}

// ---- unreadable files ----

struct Unreadable {
    const char* name;
    Bytes bytes;
};

// Most cases damage one valid file in a single way, so that each shows one check at work; the
// flipped byte, for instance, differs from the good file by one bit. The two negative records come
// straight from Encode: their bytes are well formed and it is the values that make them
// unacceptable.
std::vector<Unreadable> UnreadableFiles() {
    const Bytes good = SaveFileCodec::Encode(Record(8, 80, std::vector{Environment::forsetOfMight}));
    std::vector<Unreadable> out = {
        {"empty", {}},
        {"half", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"one byte short", Bytes(good.begin(), good.end() - 1)},
        {"wrong magic", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
        {"newer version", [&] { Bytes b = good; b[4] = 2; return b; }()},
        {"flipped byte", [&] { Bytes b = good; b[good.size() - 2] ^= 0x10; return b; }()},
        {"huge length", [&] { Bytes b = good; b[11] = 0x7F; return b; }()},
        {"random bytes", {0x13, 0x37, 0xC0, 0xFF, 0xEE, 0x00, 0x42, 0x99, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09}},
        {"too large", Bytes(SaveFileCodec::kMaxFileBytes + 10, 'F')},
        {"negative level", SaveFileCodec::Encode(Record(-3, 80))},
        {"negative money", SaveFileCodec::Encode(Record(8, -80))},
    };
    return out;
}

TEST_F(SaveStoreTest, AnUnreadableFileIsMovedAsideIntactAndTheHeldRecordStays) {
    const PlayerData authored = Record(0, 3, std::vector<Environment>{});
    for (const Unreadable& u : UnreadableFiles()) {
        SCOPED_TRACE(u.name);
        // Must come before the directory is emptied and the bad bytes are planted. If the previous
        // run were ended by Create instead, its last save would write a good record over the
        // planted file and the case would test nothing.
        EndRun();
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        errors.clear();
        WriteBytes(SaveFile(), u.bytes);

        SaveStore& m = Create(authored);
        EXPECT_EQ(m.record(), authored);
        // The name carries no number because the directory was emptied for this case, so no
        // earlier file holds it.
        const fs::path aside = dir / "playerData.dat.unreadable";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadBytes(aside), u.bytes) << "moved aside without loss";
        EXPECT_FALSE(fs::exists(SaveFile())) << "nothing has replaced it yet";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(SaveFile().string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside.string()), std::string::npos) << errors[0];

        m.record().currentMoney = 4;
        // The first save after the file was moved aside creates a normal one with money 4. It must
        // neither touch the bytes set aside nor log a second error.
        world->NotifyApplicationPause(true);
        EXPECT_EQ(FileRecord(SaveFile()), Record(0, 4, std::vector<Environment>{}));
        EXPECT_EQ(ReadBytes(aside), u.bytes);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(SaveStoreTest, EarlierUnreadableFilesAreNeverOverwritten) {
    WriteBytes(dir / "playerData.dat.unreadable", {1});
    WriteBytes(dir / "playerData.dat.unreadable.1", {2});
    WriteBytes(SaveFile(), {3});
    // The plain name and .1 are taken, so the file with byte 3 must go to .2. The one-byte
    // contents 1, 2 and 3 show which file ended up under which name.
    Create(Record(0, 0));
    EXPECT_EQ(ReadBytes(dir / "playerData.dat.unreadable"), Bytes{1});
    EXPECT_EQ(ReadBytes(dir / "playerData.dat.unreadable.1"), Bytes{2});
    EXPECT_EQ(ReadBytes(dir / "playerData.dat.unreadable.2"), Bytes{3});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("playerData.dat.unreadable.2"), std::string::npos) << errors[0];
}

// ---- files that cannot be read for a moment ----

TEST_F(SaveStoreTest, AFileThatCannotBeReadNowIsKeptAndReadAgainAtTheNextSave) {
    const PlayerData saved = Record(7, 700, std::vector{Environment::desertOfPower});
    const PlayerData authored = Record(0, 10, std::vector<Environment>{});
    using Op = engine::Files::Operation;
    const struct {
        const char* name;
        Op op;
        int error;
    } faults[] = {
        {"permission denied", Op::OpenToRead, EACCES}, {"too many open files", Op::OpenToRead, EMFILE},
        {"file table full", Op::OpenToRead, ENFILE},   {"I/O error while reading", Op::ReadSome, EIO},
    };
    // Outlives every iteration: the session of one iteration saves through the hook when the
    // next one ends it (and the last one when the fixture ends).
    bool failing = true;
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        // Turned off before the previous run ends, so that its last save can read the file
        // normally and its errors do not reach this case.
        failing = false;
        EndRun();
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        errors.clear();
        WriteBytes(SaveFile(), SaveFileCodec::Encode(saved));
        const Bytes before = ReadBytes(SaveFile());

        failing = true;
        // The operation and the error are copied into the hook, but failing is held by reference,
        // so the test switches the fault on and off without setting a new hook. Other operations
        // get 0 and succeed, so a store that tried to replace the file would manage to.
        engine::Files::SetFaultHookForTesting(
            [&failing, op = f.op, error = f.error](Op o) { return failing && o == op ? error : 0; });
        SaveStore& m = Create(authored);
        EXPECT_EQ(m.record(), authored) << "plays with the record it holds";
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("cannot be read now"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(std::strerror(f.error)), std::string::npos) << errors[0];

        // The session goes on: a level completed, money banked, a save point while the file
        // still cannot be read. Nothing replaces it and nothing is set aside.
        m.record().currentLevel = 1;
        m.record().currentMoney = 25;
        world->NotifyApplicationPause(true);
        // ReadBytes uses a plain ifstream, which the hook does not affect, so the test can look at
        // the file while the store cannot.
        EXPECT_EQ(ReadBytes(SaveFile()), before);
        EXPECT_FALSE(fs::exists(dir / "playerData.dat.unreadable"));
        EXPECT_EQ(errors.size(), 1u) << "one error line";

        // Readable again: the earlier progress and this session's are both kept.
        failing = false;
        world->NotifyApplicationPause(true);
        // The file's level 7 stands against this session's 1. The money is the file's 700 plus the
        // 15 earned since the start, 25 less the authored 10; adding the whole 25 would count the
        // starting money twice.
        const PlayerData merged = Record(7, 715, std::vector{Environment::desertOfPower});
        EXPECT_EQ(m.record(), merged);
        EXPECT_EQ(FileRecord(SaveFile()), merged);
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(SaveStoreTest, AFileUnreadableAtStartThatIsGoneOrDamagedLaterIsHandledAsSuch) {
    WriteBytes(SaveFile(), SaveFileCodec::Encode(Record(5, 5)));
    bool failing = true;
    engine::Files::SetFaultHookForTesting(
        [&](engine::Files::Operation op) { return failing && op == engine::Files::Operation::OpenToRead ? EIO : 0; });
    SaveStore& m = Create(Record(0, 0));
    // From here the file could be read again, but it is removed before the store's next attempt.
    // The save finds nothing to merge with and writes the held 0 and 3.
    failing = false;
    fs::remove(SaveFile());
    m.record().currentMoney = 3;
    m.Save();
    EXPECT_EQ(FileRecord(SaveFile()), Record(0, 3)) << "gone: the held record is written";

    // Ends the first run before the damaged bytes are written, since its last save would otherwise
    // replace them.
    EndRun();
    WriteBytes(SaveFile(), {1, 2, 3});
    failing = true;
    SaveStore& again = Create(Record(0, 0));
    failing = false;
    // This save is the first time the store sees the content. It cannot decode the three bytes, so
    // it moves them aside and then writes the held record.
    again.Save();
    EXPECT_EQ(ReadBytes(dir / "playerData.dat.unreadable"), (Bytes{1, 2, 3})) << "damaged: set aside, never lost";
    EXPECT_EQ(FileRecord(SaveFile()), Record(0, 0));
}

TEST_F(SaveStoreTest, ASaveFileThatIsNotAFileNeitherHangsNorIsLost) {
    FF_SKIP_ON_WEB("it makes a FIFO, and node's file system shows FIFOs to wasm as regular files");
    // A FIFO without a writer would block a plain open for ever; a directory cannot be read.
    ASSERT_EQ(::mkfifo(SaveFile().c_str(), 0600), 0);
    SaveStore& m = Create(Record(2, 2));
    EXPECT_EQ(m.record(), Record(2, 2));
    // Asking for the status gives the type without opening the FIFO, so the check itself cannot
    // block.
    EXPECT_EQ(fs::status(dir / "playerData.dat.unreadable").type(), fs::file_type::fifo) << "set aside";
    m.Save();
    EXPECT_EQ(FileRecord(SaveFile()), Record(2, 2));
}

TEST_F(SaveStoreTest, ASaveThatIsALoopOfLinksIsSetAsideAndSavingGoesOn) {
    // Not a file that cannot be read for a moment: it can never be read, so it is named and
    // moved aside (the links themselves), and the save is written where it belongs.
    fs::create_symlink("loop-b", dir / "loop-a");
    // The two links point at each other and the save file points into the pair, so following it
    // never reaches a file.
    fs::create_symlink("loop-a", dir / "loop-b");
    fs::create_symlink("loop-a", SaveFile());
    SaveStore& m = Create(Record(2, 2));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("a loop of symbolic links"), std::string::npos) << errors[0];
    // is_symlink looks at the link itself. A check that follows links, such as fs::exists, would
    // run into the loop.
    EXPECT_TRUE(fs::is_symlink(dir / "playerData.dat.unreadable"));
    m.record().currentLevel = 3;
    m.Save();
    EXPECT_EQ(FileRecord(SaveFile()), Record(3, 2));
}

TEST_F(SaveStoreTest, AnotherInstanceOnTheDataDirectoryIsNeverOverwritten) {
    FF_SKIP_ON_WEB("the web's file system grants every lock, so a second holder cannot be shown");
    // The other instance won three levels and holds the directory.
    WriteBytes(SaveFile(), SaveFileCodec::Encode(Record(3, 300)));
    // Taken before the session opens; otherwise the session would get the lock first and this
    // would be the instance shut out.
    engine::FileLock other = engine::FileLock::TryAcquire(dir / SaveStore::kLockFileName);
    ASSERT_TRUE(other.held());
    const Bytes theirs = ReadBytes(SaveFile());
    {
        SaveStore& m = Create(Record(0, 0));
        EXPECT_EQ(m.record(), Record(3, 300)) << "it plays with what it read";
        EXPECT_TRUE(m.anotherInstance());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("another instance of the game is using the data directory"), std::string::npos)
            << errors[0];
        // Differs from the file's 3 and 300, so a write by any of the next three steps would show:
        // the pause, the deletion and the end of the run must all leave the other instance's file
        // alone.
        m.record() = Record(0, 0);
        world->NotifyApplicationPause(true);
        m.DeleteFile();
        EndRun();  // this one exits last
        EXPECT_EQ(ReadBytes(SaveFile()), theirs);
        EXPECT_EQ(errors.size(), 1u) << "said once";
    }
    // Once the other instance is gone, the next start saves as usual, and holds the directory.
    other.Release();
    SaveStore& m = Create(Record(0, 0));
    m.record().currentLevel = 4;
    world->NotifyApplicationPause(true);
    EXPECT_EQ(FileRecord(SaveFile())->currentLevel, 4);
    // The session from the Create above is still open, so a further attempt on the lock must be
    // turned away.
    EXPECT_EQ(engine::FileLock::TryAcquire(dir / SaveStore::kLockFileName).state(), engine::FileLock::State::HeldElsewhere);
}

// ---- the level flow's save points ----

struct LifecycleListener {
    std::vector<std::string> log;
    void Started(int32_t level) { log.push_back("started " + std::to_string(level) + Saved()); }
    void Completed(int32_t level, int32_t score) {
        log.push_back("completed " + std::to_string(level) + "," + std::to_string(score) + Saved());
    }
    void Failed(int32_t level, int32_t score) {
        log.push_back("failed " + std::to_string(level) + "," + std::to_string(score) + Saved());
    }
    // Must be set before the first event arrives, because each handler reads through it by way of
    // Saved().
    SaveStore* saves = nullptr;
    // Reads the record at the moment of the event, so the log shows whether the level had already
    // advanced when the listeners were told.
    std::string Saved() const { return " (saved " + std::to_string(saves->record().currentLevel) + ")"; }
};

TEST_F(SaveStoreTest, LevelLifecycleOperationsRaiseWithTheSavedLevelAndCompletionAdvancesIt) {
    using game::GameEvents;
    SaveStore& m = Create(Record(0, 0));
    game::LevelFlow& flow = game::LevelFlow::Of(*world);
    flow.CompleteLevel();  // nobody listens: the level advances all the same
    EXPECT_EQ(m.record().currentLevel, 1);

    // The baseline for the last check: after the listener is removed the count must return to this
    // number, not to zero.
    const std::size_t listening = GameEvents::OnLevelStarted.size();  // the session's services
    LifecycleListener l;
    l.saves = &m;
    GameEvents::OnLevelStarted.Add(&l, &LifecycleListener::Started);
    GameEvents::OnLevelCompleted.Add(&l, &LifecycleListener::Completed);
    GameEvents::OnLevelFailed.Add(&l, &LifecycleListener::Failed);
    flow.StartLevel();
    flow.FailLevel();
    flow.FailLevel();
    flow.CompleteLevel();
    flow.StartLevel();
    // The listener is a local and the events are not, so it has to be taken off all three before
    // the test returns, or a later event would call into a dead object.
    GameEvents::OnLevelStarted.Remove(&l, &LifecycleListener::Started);
    GameEvents::OnLevelCompleted.Remove(&l, &LifecycleListener::Completed);
    GameEvents::OnLevelFailed.Remove(&l, &LifecycleListener::Failed);

    // Failing twice raises twice and leaves the level at 1. Completing raises with the level just
    // finished, 1, while the record already says 2, so the advance comes before the event; the
    // next start then carries 2.
    EXPECT_EQ(l.log, (std::vector<std::string>{"started 1 (saved 1)", "failed 1,0 (saved 1)", "failed 1,0 (saved 1)",
                                               "completed 1,0 (saved 2)", "started 2 (saved 2)"}));
    EXPECT_EQ(GameEvents::OnLevelStarted.size(), listening);
}

}  // namespace
