#include "app/common/LevelSolver.h"

#include "app/common/LevelRun.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "engine/platform/Log.h"
#include "game/player/PlayerController.h"
#include "game/session/Session.h"
#include "game/track/SegmentRegistry.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <tuple>

namespace app {

namespace {

using Result = game::PlayerController::ThrowResult;

constexpr double kTryLimitSeconds = 15.0;  // a throw resolves well within this
constexpr double kMinigameLimitSeconds = 90.0;

// What one try reports through its pipe (plain data: written and read whole).
struct Try {
    int32_t hold = 0;
    float bar = 0.0f;
    char outcome = '?';   // B base, . short, W water, M minigame, F failed, ? unresolved
    int32_t level = 0;    // the player's level when the throw was resolved
    int32_t segment = 0;  // the segment he stands on then
    double progress = 0.0;  // segment + percentage along it
};

// A fresh, empty data directory for one level, removed at the end.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "flexfling-solve-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory: " + std::string(std::strerror(errno)));
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string HoldStep(int frames, float dt) {
    // Half a frame short of `frames` frames: Hold runs whole frames until the time has passed,
    // so this holds exactly `frames` frames whatever the rounding of the game clock.
    char text[48];
    std::snprintf(text, sizeof text, "hold %.6f", (frames - 0.5) * double(dt));
    return text;
}

bool Raised(engine::HeadlessRunner& run, std::string_view event) { return !run.Events(event).empty(); }

game::PlayerController* Player(engine::HeadlessRunner& run) { return run.world().FindFirst<game::PlayerController>(); }

double Progress(const game::PlayerController& p) { return p.currentSplineIndex + p.percentage; }

// What the holder saw of the events while holding (it clears the trace every frame, so that
// a try does not scan the whole hold's events every frame it runs).
struct Held {
    float bar = 0.0f;  // the last bar value raised
    bool failed = false, completed = false;

    void Read(engine::HeadlessRunner& run) {
        if (auto bars = run.Events("OnThrowBarUpdate"); !bars.empty()) bar = bars.back().args[0].get<float>();
        failed = failed || Raised(run, "OnLevelFailed");
        completed = completed || Raised(run, "OnLevelCompleted");
    }
};

// In a try's child, forked from the holder after `hold` held frames: lets go as Hold() would
// (the release, then the frame that sees it) and runs until the throw is resolved.
Try PlayTry(engine::HeadlessRunner& run, int hold, Held held) {
    Try t;
    t.hold = hold;
    run.ClearTrace();
    run.pointer().Release();
    run.Frame();
    held.Read(run);
    t.bar = held.bar;
    game::PlayerController* p = Player(run);
    const double end = run.time() + kTryLimitSeconds;
    while (p && run.time() < end) {
        if (held.failed || Raised(run, "OnLevelFailed")) {
            t.outcome = 'F';
            break;
        }
        if (p->isMinigame || held.completed || Raised(run, "OnLevelCompleted")) {
            t.outcome = 'M';
            break;
        }
        if (p->throwResult == Result::onBase) t.outcome = 'B';
        if (p->throwResult == Result::onPath) t.outcome = '.';
        if (p->throwResult == Result::inWater) t.outcome = 'W';
        if (t.outcome != '?') break;
        run.Frame();
    }
    if (p) {
        t.level = p->Level();
        t.segment = p->currentSplineIndex;
        t.progress = Progress(*p);
    }
    return t;
}

void WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0) return;  // the reader is gone: nothing to do in a child
        bytes += n;
        size -= std::size_t(n);
    }
}

bool ReadAll(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// Forks; the child runs `body` with the write end of a pipe, its output silenced, and exits
// without destructors (the parent owns the world). Returns the child and the read end.
template <class Body>
std::pair<pid_t, int> ForkWithPipe(Body body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (pid == 0) {
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// In the holder: presses, and after each held frame k = 1 .. count forks the try of hold k
// (at most `jobs` at a time), so the held frames are played once for all the tries rather
// than once per try. Returns the tries in hold order; a try whose child died reads as
// unresolved.
std::vector<Try> HoldAndFork(engine::HeadlessRunner& run, int count, int jobs) {
    std::vector<Try> tries(count);
    for (int i = 0; i < count; ++i) tries[i].hold = i + 1;
    std::map<pid_t, std::pair<int, int>> running;  // pid -> (hold index, read end)
    auto reap = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        auto it = running.find(pid);
        if (it == running.end()) return;
        auto [index, fd] = it->second;
        Try t;
        if (ReadAll(fd, &t, sizeof t)) tries[index] = t;
        close(fd);
        running.erase(it);
    };
    Held held;
    run.pointer().Press();
    for (int i = 0; i < count; ++i) {
        run.ClearTrace();
        run.Frame();
        held.Read(run);
        while (int(running.size()) >= jobs) reap();
        const int hold = i + 1;
        auto [pid, fd] = ForkWithPipe([&](int out) {
            const Try t = PlayTry(run, hold, held);
            WriteAll(out, &t, sizeof t);
        });
        running[pid] = {i, fd};
    }
    while (!running.empty()) reap();
    return tries;
}

// Every hold from 1 to `count` frames, all from the current state, which stays as it is: a
// holder process forked from it plays the held frames and forks each try (HoldAndFork), then
// sends the results back whole.
std::vector<Try> RunTries(engine::HeadlessRunner& run, int count, int jobs) {
    auto [holder, fd] = ForkWithPipe([&](int out) {
        const std::vector<Try> tries = HoldAndFork(run, count, jobs);
        WriteAll(out, tries.data(), tries.size() * sizeof(Try));
    });
    std::vector<Try> tries(count);
    const bool complete = ReadAll(fd, tries.data(), tries.size() * sizeof(Try));
    close(fd);
    int status = 0;
    waitpid(holder, &status, 0);
    if (!complete) throw std::runtime_error("the solver's holder process stopped early (status " + std::to_string(status) + ")");
    return tries;
}

int Rank(char outcome) {
    switch (outcome) {
        case 'M': return 3;
        case 'B': return 2;
        case '.': return 1;
        default: return 0;
    }
}

// Runs of consecutive tries ending the same way with the same level.
struct Run {
    int first = 0, last = 0;  // indices into the tries
};

std::vector<Run> RunsOf(const std::vector<Try>& tries, auto same) {
    std::vector<Run> runs;
    for (int i = 0; i < int(tries.size()); ++i) {
        if (!runs.empty() && same(tries[runs.back().last], tries[i]) && runs.back().last == i - 1) runs.back().last = i;
        else runs.push_back({i, i});
    }
    return runs;
}

std::vector<BaseWindow> WindowsOf(const std::vector<Try>& tries, int fillFrames) {
    std::vector<BaseWindow> windows;
    auto sameWindow = [&](const Try& a, const Try& b) {
        return a.outcome == b.outcome && (a.hold <= fillFrames) == (b.hold <= fillFrames);
    };
    for (const Run& r : RunsOf(tries, sameWindow)) {
        if (tries[r.first].outcome != 'B') continue;
        windows.push_back({tries[r.first].hold, tries[r.last].hold, tries[r.first].bar, tries[r.last].bar,
                           tries[r.first].hold <= fillFrames});
    }
    return windows;
}

const char* OutcomeName(char c) {
    switch (c) {
        case 'B': return "base";
        case '.': return "short";
        case 'W': return "water";
        case 'M': return "minigame";
        case 'F': return "failed";
        default: return "none";
    }
}

}  // namespace

float BaseWindow::width() const { return std::fabs(to - from); }

LevelReport SolveLevel(const SolveSettings& settings, int level) {
    const auto started = std::chrono::steady_clock::now();
    LevelReport report;
    report.level = level;

    ScratchDirectory data;
    game::SessionOptions session;
    session.savedLevel = level;
    // The solver forks, and the queued analytics' upload thread would not survive into the
    // children; a tool's runs are no player's to report anyway.
    session.analytics = false;
    engine::HeadlessRunner run(LevelRunnerSettings(settings.contentDir, data.path(), std::move(session)));

    auto finish = [&] {
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return report;
    };
    if (!run.Load()) {
        report.problem = "the level scene did not load: " + (run.errors().empty() ? std::string("?") : run.errors().front());
        return finish();
    }

    // Every step is played here as the script will play it, so the script replays this run.
    auto play = [&](const std::string& text) {
        report.script += text + "\n";
        std::vector<engine::Step> steps;
        std::string error;
        run.settings().steps.Parse(text, steps, error);
        for (const engine::Step& s : steps) run.RunStep(s);
    };
    play("frames 2");
    game::PlayerController* p = Player(run);
    if (!p) {
        report.problem = "the level has no player";
        return finish();
    }
    report.segments = run.world().Service<game::SegmentRegistry>().segmentCount();
    const int fillFrames = std::max(1, int(std::lround(p->playerConfig.throwTimerFillDuration / run.dt())));
    run.ClearTrace();

    for (int d = 0; d < settings.maxDecisions; ++d) {
        if (Raised(run, "OnLevelCompleted") || Raised(run, "OnLevelFailed")) break;
        if (p->isMinigame) break;
        Decision decision;
        decision.segment = p->currentSplineIndex;
        decision.levelBefore = p->Level();
        const double before = Progress(*p);
        const std::vector<Try> tries = RunTries(run, 2 * fillFrames, settings.jobs);
        for (const Try& t : tries) {
            decision.tries += t.outcome;
            decision.bars.push_back(t.bar);
        }
        decision.windows = WindowsOf(tries, fillFrames);

        // The best kind of outcome, then the best level, then the widest run of them. A stop
        // on the last base ranks with a throw into the minigame: nothing lies between them, so
        // the next throw takes him in with the level he stopped with, the base's ring bonus
        // added, which a throw straight in skips. Of the two, the higher level wins (the
        // minigame's cubes fall to his level); on equal levels the throw straight in.
        const bool lastSegment = report.segments > 0 && decision.segment == report.segments - 1;
        auto score = [&](const Try& t) {
            int rank = Rank(t.outcome);
            if (rank == 1 && t.progress <= before + 1e-4) rank = 0;
            if (t.outcome == 'B' && lastSegment) rank = Rank('M');
            return std::tuple{rank, t.level, t.outcome == 'M'};
        };
        auto best = std::max_element(tries.begin(), tries.end(), [&](const Try& a, const Try& b) { return score(a) < score(b); });
        if (best == tries.end() || std::get<0>(score(*best)) == 0) {
            decision.outcome = "none";
            report.decisions.push_back(decision);
            report.problem = "segment " + std::to_string(decision.segment) +
                             ": no release reaches the base or gets further (" + decision.tries + ")";
            break;
        }
        int chosen = int(best - tries.begin());
        if (best->outcome == '.') {
            // The furthest short stop of the best level.
            for (int i = 0; i < int(tries.size()); ++i)
                if (score(tries[i]) == score(*best) && tries[i].progress > tries[chosen].progress) chosen = i;
        } else {
            // A run stays on one side of the turn, so its width is a stretch of the bar.
            auto same = [&](const Try& a, const Try& b) {
                return score(a) == score(b) && a.outcome == b.outcome && (a.hold <= fillFrames) == (b.hold <= fillFrames);
            };
            // Widest in bar values (the tutorial's bar rests, so a count of holds would mislead);
            // the earlier, rising one on a tie. The best line is one a player can throw: the
            // best outcome among the runs at least `minimumWindow` wide, and only when none is
            // that wide the best of all (which the window check then reports).
            auto width = [&](const Run& r) { return std::fabs(tries[r.last].bar - tries[r.first].bar); };
            auto better = [&](const Run& r, const std::optional<Run>& than) {
                if (!than) return true;
                if (score(tries[r.first]) != score(tries[than->first])) return score(tries[r.first]) > score(tries[than->first]);
                return width(r) > width(*than) + 1e-6f;
            };
            std::optional<Run> widest, playable;
            for (const Run& r : RunsOf(tries, same)) {
                if (Rank(tries[r.first].outcome) < Rank('B')) continue;
                if (score(tries[r.first]) == score(*best) && (!widest || width(r) > width(*widest) + 1e-6f)) widest = r;
                if (width(r) + 1e-6f >= settings.minimumWindow && better(r, playable)) playable = r;
            }
            if (playable) widest = playable;
            chosen = (widest->first + widest->last) / 2;
            decision.chosenWindow = width(*widest);
        }
        const Try& pick = tries[chosen];
        decision.hold = pick.hold;
        decision.bar = pick.bar;
        decision.outcome = OutcomeName(pick.outcome);

        run.ClearTrace();
        play(HoldStep(pick.hold, run.dt()));
        if (pick.outcome == 'M') {
            play("until OnLevelCompleted " + std::to_string(int(kMinigameLimitSeconds)));
        } else if (pick.outcome != 'F') {
            play("until OnPlayerPositionResetted");
        }
        decision.levelAfter = p->Level();
        report.decisions.push_back(decision);
    }

    report.completed = Raised(run, "OnLevelCompleted");
    report.finalLevel = p->Level();
    if (nlohmann::json minigame = run.State()["minigame"]; minigame.is_object()) {
        report.reachedMinigame = minigame.value("isMinigame", false);
        report.cubesReached = minigame.value("currentMultiplierCounter", 0);
        report.cubes = minigame.value("numberOfSmallEnemies", 0) + minigame.value("numberOfBigEnemies", 0);
        report.bossBeaten = Raised(run, "OnFinalBossDefeated");
    } else {
        report.reachedMinigame = p->isMinigame;
    }
    if (!report.completed && report.problem.empty()) {
        if (Raised(run, "OnLevelFailed")) report.problem = "the level failed";
        else if (report.reachedMinigame) report.problem = "the final minigame did not complete the level";
        else if (int(report.decisions.size()) >= settings.maxDecisions)
            report.problem = "no end after " + std::to_string(settings.maxDecisions) + " throws";
        else report.problem = "the level did not complete (segment " + std::to_string(p->currentSplineIndex) + ")";
    }
    return finish();
}

nlohmann::json LevelReport::ToJson() const {
    nlohmann::json throws = nlohmann::json::array();
    for (const Decision& d : decisions) {
        nlohmann::json windows = nlohmann::json::array();
        for (const BaseWindow& w : d.windows)
            windows.push_back({{"holds", {w.firstHold, w.lastHold}},
                               {"bar", {w.from, w.to}},
                               {"rising", w.rising},
                               {"width", w.width()}});
        throws.push_back({{"segment", d.segment},
                          {"hold", d.hold},
                          {"bar", d.bar},
                          {"outcome", d.outcome},
                          {"levelBefore", d.levelBefore},
                          {"levelAfter", d.levelAfter},
                          {"chosenWindow", d.chosenWindow},
                          {"windows", windows},
                          {"tries", d.tries}});
    }
    return {{"level", level},
            {"segments", segments},
            {"throws", throws},
            {"reachedMinigame", reachedMinigame},
            {"cubesReached", cubesReached},
            {"cubes", cubes},
            {"bossBeaten", bossBeaten},
            {"completed", completed},
            {"winnable", winnable()},
            {"finalLevel", finalLevel},
            {"problem", problem},
            {"script", script},
            {"seconds", seconds}};
}

}  // namespace app
