/*
 * Checks that a file is replaced whole or not at all, that reads are capped and say why they
 * failed, and that stale temporaries and damaged files are put out of the way. Most write tests
 * save a known content, make one step fail through the fault hook, and then compare both the
 * content and the directory listing, which would show a leftover temporary. The hook is called
 * with each operation and answers 0 to let it proceed, an errno value to fail it, or kShortWrite
 * to cut a write short. It is shared by the whole process, so FaultGuard ties it to a scope.
 */
#include "engine/platform/Files.h"

#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using engine::Files;
using testsupport::TempDir;

namespace {

// Dot files are included, so a forgotten temporary shows up; the set makes the order of iteration
// irrelevant.
std::set<std::string> Listing(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void WriteRaw(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A failed read marks the test as failed but does not stop it: the caller goes on with an empty
// string.
std::string ReadOrDie(const std::filesystem::path& p) {
    auto text = Files::Read(p, 1 << 20);
    EXPECT_TRUE(text.has_value()) << p;
    return text.value_or("");
}

// Installs a fault hook for the test's scope.
struct FaultGuard {
    explicit FaultGuard(Files::FaultHook hook) { Files::SetFaultHookForTesting(std::move(hook)); }
    // Clears the hook instead of restoring an earlier one, so two guards must not overlap.
    ~FaultGuard() { Files::SetFaultHookForTesting({}); }
};

// Fails the second write call after a short first one: half the data reaches the disk.
Files::FaultHook FailHalfWay(int error) {
    // The count lives in the hook and is not reset between files. Each failing save needs a new
    // hook, or it would fail at its first write with nothing written.
    return [error, writes = 0](Files::Operation op) mutable {
        if (op != Files::Operation::Write) return 0;
        return ++writes == 1 ? Files::kShortWrite : error;
    };
}

}  // namespace

TEST(Files, AtomicWriteCreatesAndReplacesWithoutLeftovers) {
    TempDir dir;
    const auto file = dir / "save.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "first"));
    EXPECT_EQ(ReadOrDie(file), "first");
    // The length is given because a plain literal would end at the NUL and save only "se".
    ASSERT_TRUE(Files::WriteAtomic(file, std::string("se\0cond", 7)));
    EXPECT_EQ(ReadOrDie(file), std::string("se\0cond", 7));
    ASSERT_TRUE(Files::WriteAtomic(file, ""));
    EXPECT_EQ(ReadOrDie(file), "");
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"save.dat"});
}

TEST(Files, WriteFailingHalfWayKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir / "save.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "old record"));

    const std::string big(100000, 'n');
    auto guard = std::make_unique<FaultGuard>(FailHalfWay(ENOSPC));
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(file, big, &error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    // The guard is still installed, but its hook answers 0 to everything except Write, so this
    // read goes through.
    EXPECT_EQ(ReadOrDie(file), "old record");
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"save.dat"});

    // A file that never existed is not created by a failed write.
    guard.reset();
    // The old guard had to be reset first: make_unique builds the new guard before the assignment
    // destroys the old one, whose destructor would then clear the new hook.
    guard = std::make_unique<FaultGuard>(FailHalfWay(EIO));
    EXPECT_FALSE(Files::WriteAtomic(dir / "fresh.dat", big));
    EXPECT_FALSE(Files::Exists(dir / "fresh.dat"));

    guard.reset();
    ASSERT_TRUE(Files::WriteAtomic(file, big));
    EXPECT_EQ(ReadOrDie(file), big);
}

TEST(Files, ShortWritesAreCompletedAndFailuresAtEveryStepKeepTheOldFile) {
    TempDir dir;
    const auto file = dir / "save.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "good"));
    {
        // Every write is cut short here, so the save succeeds only if it carries on from where the
        // last write stopped until all 1000 bytes are out.
        FaultGuard guard([](Files::Operation op) { return op == Files::Operation::Write ? Files::kShortWrite : 0; });
        ASSERT_TRUE(Files::WriteAtomic(file, std::string(1000, 'b')));
    }
    EXPECT_EQ(ReadOrDie(file), std::string(1000, 'b'));
    using Op = Files::Operation;
    // The steps of a save in order. Up to and including a failed rename the target is untouched,
    // so the 1000 bytes saved above must still be there, and the temporary must be gone.
    for (Op failing : {Op::CreateTemporary, Op::Write, Op::Flush, Op::Rename}) {
        FaultGuard guard([failing](Op op) { return op == failing ? EIO : 0; });
        std::string error;
        EXPECT_FALSE(Files::WriteAtomic(file, "lost", &error)) << int(failing);
        EXPECT_NE(error.find(std::strerror(EIO)), std::string::npos) << error;
        EXPECT_EQ(ReadOrDie(file), std::string(1000, 'b'));
        EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"save.dat"});
    }
}

TEST(Files, TemporariesLeftByAnEarlierProcessNeitherBlockAWriteNorStay) {
    TempDir dir;
    const auto file = dir / "save.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "good"));
    // What a kill between create and rename left behind, under the names an earlier build
    // gave them (pid and counter; in a container every run is pid 1) and under ours.
    for (int n = 0; n < 50; ++n) WriteRaw(dir / (".save.dat.tmp." + std::to_string(::getpid()) + "." + std::to_string(n)), "to");
    WriteRaw(dir / ".save.dat.tmp.k3j5h2l1m0n9", "rn");
    // Belongs to another target in the same directory, so cleaning up for save.dat must leave it
    // alone.
    WriteRaw(dir / ".other.dat.tmp.k3j5h2l1m0n9", "not ours");
    EXPECT_EQ(ReadOrDie(file), "good");
    ASSERT_TRUE(Files::WriteAtomic(file, "better"));
    EXPECT_EQ(ReadOrDie(file), "better");

    // 50 numbered names and one with a letter suffix make 51. The full count also shows that the
    // save above removed none of them itself.
    EXPECT_EQ(Files::RemoveStaleTemporaries(file), 51);
    EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{".other.dat.tmp.k3j5h2l1m0n9", "save.dat"}));
    // A directory that does not exist counts as nothing to remove.
    EXPECT_EQ(Files::RemoveStaleTemporaries(dir / "absent" / "save.dat"), 0);
}

TEST(Files, ATakenTemporaryNameIsDrawnAgain) {
    TempDir dir;
    const auto file = dir / "save.dat";
    int creates = 0;
    {
        // The && counts only attempts to create a temporary. Attempts 1 to 3 are told the name is
        // taken and the fourth goes through, hence creates == 4.
        FaultGuard guard([&](Files::Operation op) { return op == Files::Operation::CreateTemporary && ++creates <= 3 ? EEXIST : 0; });
        ASSERT_TRUE(Files::WriteAtomic(file, "x"));
        EXPECT_EQ(creates, 4);
    }
    // With every name taken, the save has to give up after a limited number of draws; otherwise
    // this test would never end.
    FaultGuard always([](Files::Operation op) { return op == Files::Operation::CreateTemporary ? EEXIST : 0; });
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(file, "y", &error));
    EXPECT_NE(error.find("temporary file"), std::string::npos) << error;
    EXPECT_EQ(ReadOrDie(file), "x");
}

TEST(Files, ATemporaryHeldByALiveWriterIsNotRemoved) {
    FF_SKIP_ON_WEB("flock does nothing in emscripten (a page is one process, with no other writer to hold a temporary)");
    TempDir dir;
    const auto file = dir / "save.dat";
    // Stays empty if the hook never sees a Flush, and an empty optional does not equal 0, so the
    // check below cannot pass without the cleaner having run.
    std::optional<int> removedMidWrite;
    // The cleaner runs while the writer is between creating its temporary and renaming it.
    FaultGuard guard([&](Files::Operation op) {
        if (op == Files::Operation::Flush) removedMidWrite = Files::RemoveStaleTemporaries(file);
        return 0;
    });
    // Had the cleaner taken the temporary, the rename would have nothing to move and the save
    // would fail.
    ASSERT_TRUE(Files::WriteAtomic(file, "kept"));
    EXPECT_EQ(removedMidWrite, 0);
    EXPECT_EQ(ReadOrDie(file), "kept");
}

TEST(Files, WriteErrorsNameTheFile) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(Files::WriteAtomic(dir / "missing" / "save.dat", "x", &error));
    // The error must name the target: a temporary called .save.dat.tmp.* has a dot after the slash
    // and would not match.
    EXPECT_NE(error.find("missing/save.dat"), std::string::npos) << error;

    // A directory in the way of the rename.
    std::filesystem::create_directory(dir / "taken");
    std::filesystem::create_directory(dir / "taken" / "inner");
    EXPECT_FALSE(Files::WriteAtomic(dir / "taken", "x", &error));
    // The failed save must take its temporary with it, leaving only the directory.
    EXPECT_EQ(Listing(dir.path()), std::set<std::string>{"taken"});
}

TEST(Files, WriteIntoReadOnlyDirectoryFailsCleanly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
    TempDir dir;
    const auto file = dir / "save.dat";
    ASSERT_TRUE(Files::WriteAtomic(file, "old"));
    // Without write permission no temporary can be created, while read and execute still let the
    // old file be opened for the check below.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(Files::WriteAtomic(file, "new"));
    EXPECT_EQ(ReadOrDie(file), "old");
}

TEST(Files, ReadHonoursTheSizeCapAndReportsProblems) {
    TempDir dir;
    const auto file = dir / "data.bin";
    WriteRaw(file, std::string(100, 'a'));
    // The cap is inclusive: 100 bytes pass a limit of 100, and a limit of 99 refuses the file
    // instead of returning its first 99 bytes.
    EXPECT_TRUE(Files::Read(file, 100).has_value());
    std::string error;
    EXPECT_FALSE(Files::Read(file, 99, &error).has_value());
    EXPECT_NE(error.find("limit of 99"), std::string::npos) << error;

    EXPECT_FALSE(Files::Read(dir / "absent", 10, &error).has_value());
    EXPECT_NE(error.find("absent"), std::string::npos) << error;
    // A directory can be opened for reading on POSIX systems, so its type has to be checked for
    // this message to appear.
    EXPECT_FALSE(Files::Read(dir.path(), 10, &error).has_value());
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

TEST(Files, ReadFailuresSayWhatWentWrong) {
    FF_SKIP_ON_WEB("it makes a FIFO, and node's file system shows FIFOs to wasm as regular files");
    TempDir dir;
    WriteRaw(dir / "big", std::string(100, 'a'));
    // A FIFO without a writer would block a plain open for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    using Kind = Files::ReadFailure::Kind;
    const struct {
        const char* name;
        Kind kind;
        const char* reason;
    } cases[] = {
        {"absent", Kind::Missing, "No such file"},
        {".", Kind::NotAFile, "not a regular file"},
        {"fifo", Kind::NotAFile, "not a regular file"},
        {"big", Kind::TooLarge, "larger than the limit of 99 bytes"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a kind or reason left from the previous one cannot satisfy
        // the checks.
        Files::ReadFailure failure;
        EXPECT_FALSE(Files::Read(dir / c.name, 99, failure).has_value()) << c.name;
        EXPECT_EQ(failure.kind, c.kind) << c.name;
        EXPECT_NE(failure.reason.find(c.reason), std::string::npos) << c.name << ": " << failure.reason;
        // Unlike the error strings in the test above, which name the file, the reason leaves the
        // path to the caller.
        EXPECT_EQ(failure.reason.find(dir.path().string()), std::string::npos) << "no path in the reason";
    }
}

TEST(Files, ExistsDeleteAndMoveAside) {
    TempDir dir;
    const auto file = dir / "save.dat";
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_TRUE(Files::Delete(file));  // already absent
    WriteRaw(file, "1");
    EXPECT_TRUE(Files::Exists(file));
    EXPECT_TRUE(Files::Delete(file));
    EXPECT_FALSE(Files::Exists(file));

    WriteRaw(file, "bad one");
    EXPECT_EQ(Files::MoveAside(file), dir / "save.dat.damaged");
    WriteRaw(file, "bad two");
    // The first name is taken by now, so a number is added and the earlier damaged copy is kept.
    EXPECT_EQ(Files::MoveAside(file), dir / "save.dat.damaged-2");
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_EQ(ReadOrDie(dir / "save.dat.damaged"), "bad one");
    EXPECT_EQ(ReadOrDie(dir / "save.dat.damaged-2"), "bad two");
    std::string error;
    // Failure is reported as an empty path, with the cause in error.
    EXPECT_TRUE(Files::MoveAside(dir / "absent", "damaged", &error).empty());
    EXPECT_FALSE(error.empty());
}
