// Kill test of the environment unlock: the last level of a group completed, then the game
// killed (SIGKILL: no destructor, no save) at a random moment within the next second, then a
// fresh start on the same data directory. The unlock was once decided and saved only when the
// completed screen came up, 0.5 s after the completion, so a kill in between lost it for good.
//
// Each trial is two processes forked from this one: the game, which plays the solver's
// winning script of level 10 from saved level 9 exactly as `flexfling sim` does, tells us
// when the completion has been raised and then goes on at the speed of play (one frame of
// 1/60 s each 1/60 s of wall time, as on a phone), and is killed after a delay drawn from
// [0, 1 s); then a fresh start, which loads the level scene from the data directory the
// game left and reports the saved record. Trials run side by side (most of a trial is the
// wait before its kill). FF_UNLOCK_KILLS sets the number of trials (CI runs the default, 40,
// or 12 under the sanitizers; the full trial is 500).
#include "app/common/Options.h"
#include "app/common/LevelRun.h"
#include "app/common/LevelSolver.h"
#include "engine/platform/Log.h"
#include "game/save/SaveStore.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// What CI affords: a trial is a level played to its end and a start; under the sanitizers
// (several times slower) fewer, since they look for other faults on the same path.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultTrials = 12;
#else
constexpr int kDefaultTrials = 40;
#endif
constexpr int kAtOnce = 8;
constexpr int kLevelIndex = 9;  // level 10, the last of the first group

// What the fresh start found, as its exit status.
enum FreshStart { kKept = 0, kUnlockLost = 1, kLevelLost = 2, kNoStart = 3 };

int Trials() {
    const char* text = std::getenv("FF_UNLOCK_KILLS");
    const int n = text ? std::atoi(text) : kDefaultTrials;
    return std::max(1, n);
}

app::Options RunOptions(const std::filesystem::path& data) {
    app::Options options;
    options.command = "sim";
    options.contentDir = FF_SOURCE_DIR "/content";
    options.dataDir = data.string();
    return options;
}

// The game of one trial (a child process): plays `script`, writes one byte to `ready` once the
// completion has been raised, then plays on in real time until it is killed.
[[noreturn]] void PlayUntilKilled(const std::filesystem::path& data, const std::string& script, int ready) {
    engine::Log::SetThreshold(engine::LogLevel::Error);
    app::Options options = RunOptions(data);
    options.savedLevel = kLevelIndex;
    options.steps = script;
    std::optional<app::LevelRun> run = app::StartLevelRun(options);
    if (!run || !run->runner->RunSteps(run->steps)) _exit(20);
    const char byte = 'c';
    if (::write(ready, &byte, 1) != 1) _exit(22);
    const auto start = std::chrono::steady_clock::now();
    const auto frame = std::chrono::duration<double>(run->runner->dt());
    for (int f = 1; f <= 180; ++f) {
        std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(f * frame));
        run->runner->Frame();
    }
    _exit(23);  // three seconds and nobody killed it
}

// The fresh start of one trial (a child process): the level scene on the same data directory.
[[noreturn]] void StartAgain(const std::filesystem::path& data) {
    engine::Log::SetThreshold(engine::LogLevel::Error);
    app::Options options = RunOptions(data);
    options.steps = "frames 2";
    std::optional<app::LevelRun> run = app::StartLevelRun(options);
    if (!run || !run->runner->RunSteps(run->steps)) _exit(kNoStart);
    game::SaveStore* saves = run->runner->world().Service<game::Session>().saves();
    if (!saves) _exit(kNoStart);
    const game::PlayerData& record = saves->record();
    if (record.currentLevel != kLevelIndex + 1) _exit(kLevelLost);
    const bool unlocked = record.environmentsUnlocked &&
                          std::find(record.environmentsUnlocked->begin(), record.environmentsUnlocked->end(),
                                    game::Environment::desertOfPower) != record.environmentsUnlocked->end();
    _exit(unlocked ? kKept : kUnlockLost);
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// One trial (a child process of the test): its exit status is the fresh start's finding, or
// 10 + what went wrong before it.
[[noreturn]] void Trial(const std::filesystem::path& data, const std::string& script, int delayMicros) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) _exit(10);
    const pid_t game = ::fork();
    if (game < 0) _exit(10);
    if (game == 0) {
        ::close(pipeFds[0]);
        PlayUntilKilled(data, script, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    const bool completed = ::read(pipeFds[0], &byte, 1) == 1;
    if (completed) {
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
        ::kill(game, SIGKILL);
    }
    const int status = Wait(game);
    if (!completed) _exit(11);  // the game ended before the completion
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) _exit(12);
    const pid_t fresh = ::fork();
    if (fresh < 0) _exit(10);
    if (fresh == 0) StartAgain(data);
    const int found = Wait(fresh);
    _exit(WIFEXITED(found) ? WEXITSTATUS(found) : 13);
}

TEST(UnlockKillTest, AKillWithinASecondOfTheCompletionNeverLosesTheUnlock) {
    FF_SKIP_ON_WEB("it kills a forked run, and the web has no fork");
    app::SolveSettings settings;
    settings.contentDir = FF_SOURCE_DIR "/content";
    settings.jobs = 4;
    const app::LevelReport report = app::SolveLevel(settings, kLevelIndex);
    ASSERT_TRUE(report.winnable()) << report.problem;
    ASSERT_NE(report.script.find("until OnLevelCompleted"), std::string::npos) << report.script;

    testsupport::TempDir base;
    const int trials = Trials();
    std::mt19937 delays(2024);  // the same delays every run, so a failure names its trial
    std::uniform_int_distribution<int> delay(0, 999'999);
    struct Running { int trial; int delayMicros; };
    std::vector<std::pair<pid_t, Running>> running;
    int kept = 0, beforeScreen = 0;
    std::vector<std::string> failures;
    auto finishOne = [&] {
        int status = 0;
        const pid_t pid = ::wait(&status);
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.first == pid; });
        ASSERT_NE(it, running.end());
        const Running r = it->second;
        running.erase(it);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 100;
        if (code == kKept) {
            ++kept;
            beforeScreen += r.delayMicros < 500'000 ? 1 : 0;
        } else {
            failures.push_back("trial " + std::to_string(r.trial) + ", killed " + std::to_string(r.delayMicros / 1000) +
                               " ms after the completion: " +
                               (code == kUnlockLost  ? "the unlock was lost"
                                : code == kLevelLost ? "the completed level was lost"
                                                     : "the trial failed (status " + std::to_string(code) + ")"));
        }
    };
    for (int i = 0; i < trials; ++i) {
        if (int(running.size()) >= kAtOnce) finishOne();
        const int micros = delay(delays);
        const std::filesystem::path data = base / ("trial-" + std::to_string(i));
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) Trial(data, report.script, micros);
        running.push_back({pid, {i, micros}});
    }
    while (!running.empty()) finishOne();
    std::printf("unlock kill test: %d trials, %d kept the unlock (%d killed before the completed screen came up)\n",
                trials, kept, beforeScreen);
    EXPECT_EQ(kept, trials);
    for (std::size_t i = 0; i < std::min<std::size_t>(failures.size(), 10); ++i) ADD_FAILURE() << failures[i];
}

}  // namespace
