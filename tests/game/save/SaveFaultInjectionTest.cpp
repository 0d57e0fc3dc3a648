// The save path under faults: a kill, a full disk (ENOSPC) or an I/O error (EIO) at every file
// operation of a save in turn, with every write cut short so the data goes down in pieces.
// Whatever happens, the file holds the old record or the new one, never anything else, and
// the next run reads it and keeps it: nothing is set aside, nothing is lost.
#include "game/save/SaveFileCodec.h"
#include "game/save/SaveStore.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using engine::Files;
using game::Environment;
using game::PlayerData;
using game::SaveFileCodec;
using game::SaveStore;
namespace fs = std::filesystem;

namespace {

const PlayerData kOld{3, 30, std::vector{Environment::punchIslands}};
const PlayerData kNew{4, 45, std::vector{Environment::punchIslands, Environment::desertOfPower}};

constexpr int kKill = -100;  // stands for a kill (the process ends at the operation)

std::optional<PlayerData> OnDisk(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return SaveFileCodec::Decode(bytes);
}

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// One run of the game as far as the save path goes: the store loads the file, the record
// changes and a save point writes it, with `fault` at operation `at` (numbered from 0; every
// write before it cut short). Returns the record on disk right after that save point; the
// run then ends, and its last save point (the end of the session) runs without faults.
struct Save {
    int at = -1;
    int fault = 0;
    int operations = 0;  // counted during the faulty save point

    std::optional<PlayerData> Run(const fs::path& file) {
        SaveStore m(file.parent_path(), {});
        m.Open();
        m.record() = kNew;
        Files::SetFaultHookForTesting([this](Files::Operation op) {
            if (operations++ == at) {
                if (fault == kKill) ::_exit(0);
                return fault;
            }
            return op == Files::Operation::Write ? Files::kShortWrite : 0;
        });
        m.Save();
        Files::SetFaultHookForTesting({});
        std::optional<PlayerData> after = OnDisk(file);
        m.Save();
        return after;
    }
};

// The next launch: reads the file with no fault and keeps what it found.
PlayerData NextRun(const fs::path& dir) {
    SaveStore m(dir, {});
    m.Open();
    PlayerData loaded = m.record();
    m.Save();
    return loaded;
}

class SaveFaultInjection : public ::testing::Test {
protected:
    void SetUp() override {
        engine::DataDirectory::Set(dir.path());
        oldSink = engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    }
    void TearDown() override {
        Files::SetFaultHookForTesting({});
        engine::Log::SetSink(std::move(oldSink));
        engine::DataDirectory::Set({});
    }
    // The directory as a run finds it: the old record saved, nothing else.
    void Reset() {
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        ASSERT_TRUE(Files::WriteAtomic(file(), std::string(reinterpret_cast<const char*>(SaveFileCodec::Encode(kOld).data()),
                                                           SaveFileCodec::Encode(kOld).size())));
    }
    fs::path file() const { return dir / SaveStore::kFileName; }

    testsupport::TempDir dir;
    engine::Log::Sink oldSink;
};

TEST_F(SaveFaultInjection, EveryOperationOfASaveMayFailOrBeKilledAndTheFileIsTheOldOrTheNewRecord) {
    FF_SKIP_ON_WEB("each fault runs in a forked child that may be killed, and the web has no fork");
    // How many operations a save takes with every write cut short: create, several writes,
    // flush, rename, and the directory's flush after the rename.
    Reset();
    Save clean;
    ASSERT_EQ(clean.Run(file()), kNew);
    const int operations = clean.operations;
    ASSERT_GE(operations, 8);

    for (int at = 0; at < operations; ++at) {
        // Only a fault at the directory's flush comes after the rename.
        const PlayerData& expected = at == operations - 1 ? kNew : kOld;
        for (int fault : {kKill, ENOSPC, EIO}) {
            SCOPED_TRACE("fault " + std::to_string(fault) + " at operation " + std::to_string(at));
            Reset();
            Save save{at, fault};
            if (fault == kKill) {
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    save.Run(file());
                    ::_exit(3);  // the kill never came
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "killed where asked";
                EXPECT_EQ(OnDisk(file()), expected);
            } else {
                EXPECT_EQ(save.Run(file()), expected) << "right after the failed save";
                EXPECT_EQ(OnDisk(file()), kNew) << "the run's next save point wrote it";
            }
            // The next launch keeps exactly what it finds and tidies what a kill left behind.
            const std::optional<PlayerData> found = OnDisk(file());
            ASSERT_TRUE(found) << "the file is always whole";
            EXPECT_EQ(NextRun(dir.path()), *found);
            EXPECT_EQ(OnDisk(file()), found);
            EXPECT_EQ(Listing(dir.path()), (std::set<std::string>{SaveStore::kFileName, SaveStore::kLockFileName}));
        }
    }
}

}  // namespace
