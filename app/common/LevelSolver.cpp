#include "app/common/LevelSolver.h"

#include "app/common/LevelRun.h"
#include "engine/fracture/MeshFracture.h"
#include "engine/headless/HeadlessRunner.h"
#include "engine/headless/StepScript.h"
#include "engine/platform/Log.h"
#include "app/common/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerState.h"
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

using Result = game::ThrowResult;

constexpr double kTryLimitSeconds = 15.0;  // a throw resolves well within this
constexpr double kMinigameLimitSeconds = 90.0;
// Short stops of the typical player this close (a fraction of a segment, about half a unit)
// are one state: see Explorer::Explore.
constexpr double kShortStopMerge = 0.05;
// The window search of the typical player (Explorer::Search): the step of its first look
// without a known window, and the batches it may take to find the window's two edges.
constexpr int kCoarseStep = 3;
constexpr int kEdgeRounds = 8;
// States the typical player's explorer plays on at once (Explorer::Explore).
constexpr std::size_t kPlaysAtOnce = 2;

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

void BakeDecks(engine::HeadlessRunner& run) {
    for (engine::MeshFracture* f : run.world().FindAll<engine::MeshFracture>()) f->Bake();
}

bool Raised(engine::HeadlessRunner& run, std::string_view event) { return !run.Events(event).empty(); }

// The player's shared record; his level is on his PlayerController beside it.
game::PlayerState* Player(engine::HeadlessRunner& run) { return run.world().FindFirst<game::PlayerState>(); }

int32_t LevelOf(const game::PlayerState& p) {
    const game::PlayerController* player = p.GetComponent<game::PlayerController>();
    return player ? player->Level() : 0;
}

double Progress(const game::PlayerState& p) { return p.currentSplineIndex + p.percentage; }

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
    game::PlayerState* p = Player(run);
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
        t.level = LevelOf(*p);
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

// In the holder: presses, and after each held frame k = 1 .. wanted.size() forks the try of
// hold k when wanted[k - 1] (at most `jobs` at a time), so the held frames are played once
// for all the tries rather than once per try. Returns the tries in hold order (holds not
// wanted untried, reading as unresolved); a try whose child died reads as unresolved.
std::vector<Try> HoldAndFork(engine::HeadlessRunner& run, const std::vector<bool>& wanted, int jobs) {
    const int count = int(wanted.size());
    std::vector<Try> tries(count);
    for (int i = 0; i < count; ++i) tries[std::size_t(i)].hold = i + 1;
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
        const int hold = i + 1;
        if (!wanted[std::size_t(i)]) continue;
        while (int(running.size()) >= jobs) reap();
        auto [pid, fd] = ForkWithPipe([&](int out) {
            const Try t = PlayTry(run, hold, held);
            WriteAll(out, &t, sizeof t);
        });
        running[pid] = {i, fd};
    }
    while (!running.empty()) reap();
    return tries;
}

// The holds k with wanted[k - 1], all from the current state, which stays as it is: a holder
// process forked from it plays the held frames and forks each try (HoldAndFork), then sends
// the results back whole (wanted.size() of them, the holds not wanted unresolved).
std::vector<Try> RunTries(engine::HeadlessRunner& run, const std::vector<bool>& wanted, int jobs) {
    const int count = int(wanted.size());
    auto [holder, fd] = ForkWithPipe([&](int out) {
        const std::vector<Try> tries = HoldAndFork(run, wanted, jobs);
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
        report.badContent = true;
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
    // The level's decks are cut now, once, rather than a step a frame in every try forked
    // while the segments are still cutting (they keep the cut with the level's template; the
    // segments then shatter as soon as their turn comes, which changes no outcome).
    BakeDecks(run);
    game::PlayerState* p = Player(run);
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
        decision.levelBefore = LevelOf(*p);
        const double before = Progress(*p);
        const std::vector<Try> tries = RunTries(run, std::vector<bool>(std::size_t(2 * fillFrames), true), settings.jobs);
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
        decision.levelAfter = LevelOf(*p);
        report.decisions.push_back(decision);
    }

    report.completed = Raised(run, "OnLevelCompleted");
    report.finalLevel = LevelOf(*p);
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

namespace {

// splitmix64's finaliser: a counter-based generator, so every (seed, attempt, throw) has numbers
// of its own whatever order the attempts are played in.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A double in (0, 1) from 53 random bits.
double Unit(uint64_t bits) { return (double(bits >> 11) + 0.5) * (1.0 / 9007199254740992.0); }

// One simulated attempt's end (plain data: written and read whole through a pipe).
struct Attempt {
    int32_t player = 0;
    char passed = 0;
    char reachedMinigame = 0;
    int32_t failThrow = 0;     // 1-based; 0 when passed
    int32_t failSegment = -1;
    int32_t cubes = 0;
    int32_t bossLevel = 0;
};

// What a child sends back: how many states it searched, its attempts, then the reference
// windows it knows (ReferenceWindow each).
struct ExploreHeader {
    int32_t states = 0;
    int32_t attempts = 0;
    int32_t references = 0;
};

void PlayText(engine::HeadlessRunner& run, const std::string& text) {
    std::vector<engine::Step> steps;
    std::string error;
    run.settings().steps.Parse(text, steps, error);
    for (const engine::Step& s : steps) run.RunStep(s);
}

// The hold a typical player aims at: the middle of the longest run of holds that stop on a
// base or reach the minigame (a timing error is in frames, so the run is measured in frames,
// across the bar's turn too); without one, the short stop that gets furthest. 0: nothing to
// aim at (no release gets him anywhere).
struct Window {
    int32_t first = 0, last = 0;  // holds, in frames; first == 0: none
};

struct ReferenceWindow {
    int32_t place = 0;
    Window window;
};

// The longest run of holds that stop on a base or reach the minigame, the earlier on a tie
// (indices into `outcomes`, one letter per hold); first < 0: none.
std::pair<int, int> LongestRun(std::string_view outcomes) {
    auto good = [&](int i) { return outcomes[std::size_t(i)] == 'B' || outcomes[std::size_t(i)] == 'M'; };
    int bestFirst = -1, bestLength = 0;
    for (int i = 0; i < int(outcomes.size());) {
        if (!good(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 < int(outcomes.size()) && good(j + 1)) ++j;
        if (j - i + 1 > bestLength) bestFirst = i, bestLength = j - i + 1;
        i = j + 1;
    }
    return {bestFirst, bestFirst + bestLength - 1};
}

std::string Letters(const std::vector<Try>& tries) {
    std::string letters;
    for (const Try& t : tries) letters += t.outcome;
    return letters;
}

Window LongestWindow(const std::vector<Try>& tries) {
    const auto [first, last] = LongestRun(Letters(tries));
    if (first < 0) return {};
    return {tries[std::size_t(first)].hold, tries[std::size_t(last)].hold};
}

// AimedHold, and without a window the short stop that gets furthest.
int AimedHold(const std::vector<Try>& tries, double before) {
    if (const auto [first, last] = LongestRun(Letters(tries)); first >= 0) return tries[std::size_t(first + (last - first) / 2)].hold;
    int furthest = -1;
    for (int i = 0; i < int(tries.size()); ++i)
        if (tries[i].outcome == '.' && tries[i].progress > before + 1e-4 &&
            (furthest < 0 || tries[i].progress > tries[furthest].progress))
            furthest = i;
    return furthest >= 0 ? tries[furthest].hold : 0;
}

class Explorer {
public:
    Explorer(const SolveSettings& settings, const PlayerModelSettings& model, int fillFrames)
        : settings_(settings), model_(model), fillFrames_(fillFrames) {}

    int states() const { return states_; }

    // Where a throw starts: the segment, and whether he stands on its base (0) or short of
    // it, in which tenth of the segment (1 .. 10).
    static int PlaceOf(const game::PlayerState& p) {
        return 100 * p.currentSplineIndex + (p.percentage > 1e-3f ? 1 + std::clamp(int(p.percentage * 10.0f), 0, 9) : 0);
    }

    // The solver's best line has searched every hold of each of its throws: the longest window
    // of each throw from a base is where the typical player's states there look first.
    void SeedFrom(const LevelReport& line) {
        for (std::size_t d = 0; d < line.decisions.size(); ++d) {
            const Decision& decision = line.decisions[d];
            if (d > 0 && line.decisions[d - 1].outcome != "base") continue;
            if (const auto [first, last] = LongestRun(decision.tries); first >= 0)
                reference_.try_emplace(100 * decision.segment, Window{first + 1, last + 1});
        }
    }

    // Plays the attempts `players` on from the state `run` is in, before their throw
    // `throwIndex` (0-based); returns how each ended.
    std::vector<Attempt> Explore(engine::HeadlessRunner& run, const std::vector<int>& players, int throwIndex) {
        game::PlayerState* p = Player(run);
        std::vector<Attempt> out;
        auto failAll = [&](const std::vector<int>& who) {
            for (int player : who) {
                Attempt a;
                a.player = player;
                a.failThrow = throwIndex + 1;
                a.failSegment = p ? p->currentSplineIndex : -1;
                out.push_back(a);
            }
        };
        if (!p || throwIndex >= settings_.maxDecisions) {
            failAll(players);
            return out;
        }
        ++states_;
        const int count = 2 * fillFrames_;
        const Band band = Search(run, PlaceOf(*p), count);
        const std::vector<Try>& tries = band.tries;
        const int aim = AimedHold(tries, Progress(*p));
        if (aim == 0) {
            failAll(players);
            return out;
        }
        std::map<int, std::vector<int>> byHold;  // released hold -> the attempts that released it
        for (int player : players) {
            const long error = std::lround(ReleaseError(model_.seed, player, throwIndex, Sigma(aim)));
            byHold[int(std::clamp<long>(aim + error, band.lo, band.hi))].push_back(player);
        }
        if (model_.throws > 0 && throwIndex + 1 >= model_.throws) {
            // The last throw played: what each release did is what its try did.
            for (const auto& [hold, who] : byHold) {
                const char outcome = tries[std::size_t(hold - 1)].outcome;
                if (outcome == 'B' || outcome == 'M')
                    for (int player : who) out.push_back(Attempt{player, 1, 0, 0, -1, 0, 0});
                else failAll(who);
            }
            return out;
        }
        // Releases that end the same way are one state from here on: a stop on a base (or a
        // throw into the minigame) with the same level on the same segment differs from
        // another only by the frames the release took, which shift the clock (the obstacles'
        // phase) by as much as a player's pause on the base does. Each such group is played
        // once, from the release most of its attempts made (the earlier on a tie). Short stops
        // are merged only when they end close together (below).
        std::map<std::tuple<char, int, int, int>, std::vector<std::pair<int, const std::vector<int>*>>> groups;
        std::vector<int> shorts;  // holds of short stops, by where they stop
        for (const auto& [hold, who] : byHold) {
            const Try& t = tries[std::size_t(hold - 1)];
            if (t.outcome != 'B' && t.outcome != '.' && t.outcome != 'M') {
                failAll(who);
                continue;
            }
            if (t.outcome == '.') shorts.push_back(hold);
            else groups[{t.outcome, t.level, t.segment, 0}].push_back({hold, &who});
        }
        // Short stops with the same level on the same segment that end within
        // kShortStopMerge of a segment of the first of them are one state (an enemy or a
        // hazard stops a range of releases at nearly one place).
        std::stable_sort(shorts.begin(), shorts.end(), [&](int a, int b) { return tries[std::size_t(a - 1)].progress < tries[std::size_t(b - 1)].progress; });
        for (std::size_t i = 0; i < shorts.size();) {
            const Try& first = tries[std::size_t(shorts[i] - 1)];
            std::size_t j = i;
            while (j < shorts.size()) {
                const Try& t = tries[std::size_t(shorts[j] - 1)];
                if (t.level != first.level || t.segment != first.segment || t.progress > first.progress + kShortStopMerge) break;
                groups[{'.', first.level, first.segment, shorts[i]}].push_back({shorts[j], &byHold[shorts[j]]});
                ++j;
            }
            i = j;
        }
        struct Play {
            int hold = 0;          // the release played
            std::vector<int> who;  // the attempts that made it
            bool minigame = false;  // a throw into the minigame: the level ends there
        };
        std::vector<Play> plays;
        for (const auto& [key, members] : groups) {
            int hold = members.front().first;
            std::size_t most = 0;
            std::vector<int> who;
            for (const auto& [h, w] : members) {
                if (w->size() > most) hold = h, most = w->size();
                who.insert(who.end(), w->begin(), w->end());
            }
            std::sort(who.begin(), who.end());
            plays.push_back({hold, std::move(who), std::get<0>(key) == 'M'});
        }
        // One after another, but throws into the minigame kPlaysAtOnce at a time: the walk is
        // one process's work, which would leave the other core waiting, and ends the level,
        // so these never nest. A batch starts with the references known before it and is read
        // back in order, so the report stays the same.
        for (std::size_t i = 0; i < plays.size();) {
            std::size_t end = i + 1;
            while (plays[i].minigame && end < plays.size() && end < i + kPlaysAtOnce && plays[end].minigame) ++end;
            std::vector<Playing> batch;
            for (std::size_t j = i; j < end; ++j) batch.push_back(StartPlayOn(run, plays[j].hold, plays[j].who, throwIndex));
            i = end;
            for (const Playing& playing : batch) {
                const std::vector<Attempt> ends = FinishPlayOn(playing);
                out.insert(out.end(), ends.begin(), ends.end());
            }
        }
        return out;
    }

private:
    // The holds searched from one state and what each did (holds outside [lo, hi] untried).
    struct Band {
        std::vector<Try> tries;
        int lo = 1, hi = 1;
    };

    // The timing error's spread for an aimed hold of `hold` frames.
    double Sigma(int hold) const { return ReleaseSigma(model_, hold); }

    // The window search from the state `run` is in, standing at `place` (PlaceOf): what each
    // hold would do, found by trying only the holds that decide it. Where to look comes from
    // the window of an earlier state at the same place (the solver's line, SeedFrom, or the
    // first search there), since states met at one place differ by a few frames of play, a
    // few levels or cracks; without one, from every third hold (a window narrower than three
    // frames may be missed: it is half the design's limit). Each edge of the window is then
    // found exactly, walking from the known edge three holds at a time (both edges in one
    // batch of tries), so a search costs about ten tries instead of 120. The holds between
    // the edges are taken to end as the innermost ones tried do, when those agree (a stop on a
    // base or a throw into the minigame with one level; else they are tried too), and the
    // holds beyond an edge as the outermost one tried on that side (they fail the throw or
    // stop short, as it does). When there is no window, or an edge is not found within
    // kEdgeRounds batches, every hold is tried.
    Band Search(engine::HeadlessRunner& run, int place, int count) {
        Band band;
        band.lo = 1;
        band.hi = count;
        band.tries.assign(std::size_t(count), Try{});
        for (int h = 1; h <= count; ++h) band.tries[std::size_t(h - 1)].hold = h;
        std::vector<bool> known(std::size_t(count), false);
        auto good = [&](int h) {
            const char o = band.tries[std::size_t(h - 1)].outcome;
            return o == 'B' || o == 'M';
        };
        auto isKnown = [&](int h) { return h >= 1 && h <= count && known[std::size_t(h - 1)]; };
        auto probe = [&](const std::vector<int>& holds) {
            std::vector<bool> wanted(std::size_t(count), false);
            int last = 0;
            for (int h : holds)
                if (h >= 1 && h <= count && !known[std::size_t(h - 1)]) wanted[std::size_t(h - 1)] = true, last = std::max(last, h);
            if (last == 0) return;
            wanted.resize(std::size_t(last));
            run.ClearTrace();
            const std::vector<Try> more = RunTries(run, wanted, settings_.jobs);
            for (int h = 1; h <= last; ++h)
                if (wanted[std::size_t(h - 1)]) band.tries[std::size_t(h - 1)] = more[std::size_t(h - 1)], known[std::size_t(h - 1)] = true;
        };
        auto full = [&] {
            std::vector<int> all;
            for (int h = 1; h <= count; ++h) all.push_back(h);
            probe(all);
            if (const Window w = LongestWindow(band.tries); w.first != 0) reference_.try_emplace(place, w);
            return band;
        };

        Window seed;
        if (auto ref = reference_.find(place); ref != reference_.end()) {
            seed = ref->second;
        } else {
            std::vector<int> coarse;
            for (int h = 1; h <= count; h += kCoarseStep) coarse.push_back(h);
            probe(coarse);
            // The longest run of good holds among those tried, in the order tried.
            int bestFirst = 0, bestLast = 0, runFirst = 0;
            for (int h : coarse) {
                if (!good(h)) {
                    runFirst = 0;
                    continue;
                }
                if (runFirst == 0) runFirst = h;
                if (bestFirst == 0 || h - runFirst > bestLast - bestFirst) bestFirst = runFirst, bestLast = h;
            }
            if (bestFirst == 0) return full();
            seed = {bestFirst, bestLast};
        }
        seed.first = std::clamp(seed.first, 1, count);
        seed.last = std::clamp(seed.last, seed.first, count);

        // The edges: lower, the first good hold after one that is not (or hold 1); upper, the
        // last good hold before one that is not (or the last hold).
        int lower = seed.first, upper = seed.last;
        bool lowerFound = false, upperFound = false;
        for (int round = 0; round < kEdgeRounds && !(lowerFound && upperFound); ++round) {
            std::vector<int> batch;
            if (!lowerFound) {
                if (!isKnown(lower)) batch.insert(batch.end(), {lower - 1, lower, lower + 1});
                else if (good(lower)) batch.insert(batch.end(), {lower - 1, lower - 2, lower - 3});
                else batch.insert(batch.end(), {lower + 1, lower + 2, lower + 3});
            }
            if (!upperFound) {
                if (!isKnown(upper)) batch.insert(batch.end(), {upper - 1, upper, upper + 1});
                else if (good(upper)) batch.insert(batch.end(), {upper + 1, upper + 2, upper + 3});
                else batch.insert(batch.end(), {upper - 1, upper - 2, upper - 3});
            }
            probe(batch);
            // Walk each edge over what is known now.
            if (!lowerFound) {
                if (good(lower)) {
                    while (isKnown(lower - 1) && good(lower - 1)) --lower;
                    lowerFound = lower == 1 || isKnown(lower - 1);
                } else {
                    while (isKnown(lower + 1) && !good(lower)) ++lower;
                    lowerFound = good(lower) && isKnown(lower - 1);
                }
            }
            if (!upperFound) {
                if (good(upper)) {
                    while (isKnown(upper + 1) && good(upper + 1)) ++upper;
                    upperFound = upper == count || isKnown(upper + 1);
                } else {
                    while (isKnown(upper - 1) && !good(upper)) --upper;
                    upperFound = good(upper) && isKnown(upper + 1);
                }
            }
            if (lower > upper) return full();  // the window has closed
        }
        if (!(lowerFound && upperFound)) return full();

        // Between the edges: as the innermost holds tried, when they agree; else tried.
        int inFirst = lower, inLast = upper;
        while (inFirst <= upper && isKnown(inFirst)) ++inFirst;
        while (inLast >= lower && isKnown(inLast)) --inLast;
        if (inFirst <= inLast) {
            const Try a = band.tries[std::size_t(inFirst - 2)], b = band.tries[std::size_t(inLast)];
            const bool agree = a.outcome == b.outcome && good(a.hold) && a.level == b.level && a.segment == b.segment;
            bool gap = false;  // a hold tried in between that is not like them
            for (int h = inFirst; h <= inLast; ++h) gap = gap || (isKnown(h) && !good(h));
            if (agree && !gap) {
                for (int h = inFirst; h <= inLast; ++h)
                    if (!isKnown(h)) band.tries[std::size_t(h - 1)] = a, band.tries[std::size_t(h - 1)].hold = h;
            } else {
                std::vector<int> between;
                for (int h = inFirst; h <= inLast; ++h) between.push_back(h);
                probe(between);
            }
        }
        // Beyond the edges (and any hold left untried): as the nearest hold tried on the
        // way out from the window.
        for (int h = lower - 1; h >= 1; --h)
            if (!isKnown(h)) band.tries[std::size_t(h - 1)] = band.tries[std::size_t(h)], band.tries[std::size_t(h - 1)].hold = h;
        for (int h = upper + 1; h <= count; ++h)
            if (!isKnown(h)) band.tries[std::size_t(h - 1)] = band.tries[std::size_t(h - 2)], band.tries[std::size_t(h - 1)].hold = h;
        reference_.try_emplace(place, Window{lower, upper});
        return band;
    }

    // In a child forked from this state: releases after `hold` frames, plays the throw out and
    // explores on from where it left him; FinishPlayOn reads the attempts back. The child
    // starts with the references this process has when it is forked.
    struct Playing {
        pid_t pid = 0;
        int fd = -1;
        std::size_t attempts = 0;
    };

    Playing StartPlayOn(engine::HeadlessRunner& run, int hold, const std::vector<int>& who, int throwIndex) {
        auto [pid, fd] = ForkWithPipe([&](int outFd) {
            states_ = 0;
            const std::vector<Attempt> ends = PlayThrow(run, hold, who, throwIndex);
            std::vector<ReferenceWindow> references;
            for (const auto& [at, w] : reference_) references.push_back({int32_t(at), w});
            const ExploreHeader header{int32_t(states_), int32_t(ends.size()), int32_t(references.size())};
            WriteAll(outFd, &header, sizeof header);
            WriteAll(outFd, ends.data(), ends.size() * sizeof(Attempt));
            WriteAll(outFd, references.data(), references.size() * sizeof(ReferenceWindow));
        });
        return {pid, fd, who.size()};
    }

    std::vector<Attempt> FinishPlayOn(const Playing& playing) {
        ExploreHeader header;
        std::vector<Attempt> ends;
        if (ReadAll(playing.fd, &header, sizeof header)) {
            ends.resize(std::size_t(std::max(0, header.attempts)));
            std::vector<ReferenceWindow> references(std::size_t(std::max(0, header.references)));
            if (!ReadAll(playing.fd, ends.data(), ends.size() * sizeof(Attempt))) ends.clear();
            else if (ReadAll(playing.fd, references.data(), references.size() * sizeof(ReferenceWindow)))
                for (const ReferenceWindow& r : references) reference_.try_emplace(r.place, r.window);
            states_ += header.states;
        }
        close(playing.fd);
        int status = 0;
        waitpid(playing.pid, &status, 0);
        if (ends.size() != playing.attempts)
            throw std::runtime_error("a player-model process stopped early (status " + std::to_string(status) + ")");
        return ends;
    }

    std::vector<Attempt> PlayThrow(engine::HeadlessRunner& run, int hold, const std::vector<int>& who, int throwIndex) {
        game::PlayerState* p = Player(run);
        run.ClearTrace();
        PlayText(run, HoldStep(hold, run.dt()));
        const double end = run.time() + kMinigameLimitSeconds;
        // A stop (on a base or short of it) ends when he is set on his feet again; the
        // minigame, when the level completes or fails.
        while (run.time() < end && !Raised(run, "OnLevelCompleted") && !Raised(run, "OnLevelFailed")) {
            if (!p->isMinigame && Raised(run, "OnPlayerPositionResetted")) break;
            run.Frame();
        }
        const bool completed = Raised(run, "OnLevelCompleted"), failed = Raised(run, "OnLevelFailed");
        if (!completed && !failed && !p->isMinigame) return Explore(run, who, throwIndex + 1);
        Attempt a;
        a.passed = completed ? 1 : 0;
        a.failThrow = completed ? 0 : throwIndex + 1;
        a.failSegment = completed ? -1 : p->currentSplineIndex;
        if (nlohmann::json minigame = run.State()["minigame"]; minigame.is_object() && minigame.value("isMinigame", false)) {
            a.reachedMinigame = 1;
            a.cubes = minigame.value("currentMultiplierCounter", 0);
            a.bossLevel = LevelOf(*p);
        }
        std::vector<Attempt> ends;
        for (int player : who) {
            a.player = player;
            ends.push_back(a);
        }
        return ends;
    }

    const SolveSettings& settings_;
    const PlayerModelSettings& model_;
    int fillFrames_;
    int states_ = 0;
    // Per place (PlaceOf), the longest window of the first state searched there in full. A
    // child process inherits its parent's and sends back what it added, so the siblings
    // explored after it use it too (children are explored one after another, in a fixed
    // order, so which state sets a place's reference is the same in every run).
    std::map<int, Window> reference_;
};

}  // namespace

int AimedHold(std::string_view outcomes) {
    const auto [first, last] = LongestRun(outcomes);
    return first < 0 ? 0 : first + (last - first) / 2 + 1;
}

double ReleaseSigma(const PlayerModelSettings& model, int hold) {
    return std::sqrt(model.sigmaFrames * model.sigmaFrames + (model.weber * hold) * (model.weber * hold));
}

double ReleaseError(uint64_t seed, int player, int throwIndex, double sigma) {
    const uint64_t key = Mix(Mix(seed) ^ ((uint64_t(uint32_t(player)) << 32) | uint32_t(throwIndex)));
    // Box–Muller on two independent uniforms.
    const double u1 = Unit(Mix(key)), u2 = Unit(Mix(key ^ 0xA5A5A5A5A5A5A5A5ull));
    return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

LevelPrediction PredictLevel(const SolveSettings& settings, const PlayerModelSettings& model, int level, const LevelReport* line) {
    const auto started = std::chrono::steady_clock::now();
    LevelPrediction prediction;
    prediction.level = level;
    prediction.players = model.players;

    ScratchDirectory data;
    game::SessionOptions session;
    session.savedLevel = level;
    session.analytics = false;  // as in SolveLevel: the explorer forks
    engine::HeadlessRunner run(LevelRunnerSettings(settings.contentDir, data.path(), std::move(session)));
    auto finish = [&] {
        prediction.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return prediction;
    };
    if (!run.Load()) {
        prediction.problem = "the level scene did not load: " + (run.errors().empty() ? std::string("?") : run.errors().front());
        return finish();
    }
    PlayText(run, "frames 2");
    BakeDecks(run);  // as SolveLevel does, before any state is forked
    game::PlayerState* p = Player(run);
    if (!p) {
        prediction.problem = "the level has no player";
        return finish();
    }
    const int fillFrames = std::max(1, int(std::lround(p->playerConfig.throwTimerFillDuration / run.dt())));

    std::vector<int> players(std::size_t(std::max(0, model.players)));
    for (int i = 0; i < int(players.size()); ++i) players[i] = i;
    Explorer explorer(settings, model, fillFrames);
    if (line && line->level == level) explorer.SeedFrom(*line);
    const std::vector<Attempt> ends = explorer.Explore(run, players, 0);
    prediction.states = explorer.states();

    std::map<int, int> failsAtThrow;
    std::map<int, std::map<int, int>> segmentsAtThrow;
    double cubes = 0.0, bossLevels = 0.0;
    for (const Attempt& a : ends) {
        if (a.passed) ++prediction.passed;
        else {
            ++failsAtThrow[a.failThrow];
            ++segmentsAtThrow[a.failThrow][a.failSegment];
        }
        if (a.reachedMinigame) {
            ++prediction.reachedMinigame;
            cubes += a.cubes;
            bossLevels += a.bossLevel;
        }
    }
    if (nlohmann::json minigame = run.State()["minigame"]; minigame.is_object())
        prediction.cubes = minigame.value("numberOfSmallEnemies", 0) + minigame.value("numberOfBigEnemies", 0);
    if (prediction.players > 0) prediction.passRate = double(prediction.passed) / prediction.players;
    if (prediction.passed > 0) prediction.meanAttempts = 1.0 / prediction.passRate;
    for (const auto& [at, count] : failsAtThrow)
        if (count > prediction.failuresThere) {
            prediction.hardestThrow = at;
            prediction.failuresThere = count;
            const auto& segs = segmentsAtThrow[at];
            prediction.hardestSegment = std::max_element(segs.begin(), segs.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        }
    if (prediction.reachedMinigame > 0) {
        prediction.meanCubes = cubes / prediction.reachedMinigame;
        prediction.meanBossLevel = bossLevels / prediction.reachedMinigame;
    }
    return finish();
}

nlohmann::json LevelPrediction::ToJson() const {
    return {{"level", level},
            {"players", players},
            {"passed", passed},
            {"passRate", passRate},
            {"meanAttempts", meanAttempts},
            {"hardestThrow", hardestThrow},
            {"hardestSegment", hardestSegment},
            {"failuresThere", failuresThere},
            {"reachedMinigame", reachedMinigame},
            {"meanCubes", meanCubes},
            {"cubes", cubes},
            {"meanBossLevel", meanBossLevel},
            {"states", states},
            {"problem", problem},
            {"seconds", seconds}};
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

bool ReadSolveDesign(const std::filesystem::path& contentDir, int& levels, float& limit, std::string& error) {
    RegisterAllTypes(engine::TypeRegistry::Global());
    engine::ContentLibrary content(contentDir);
    const game::GameDesignAsset* design = game::Session::DesignOf(content, error);
    if (!design) return false;
    if (!(design->minimumBaseWindow > 0.0f && design->minimumBaseWindow <= 1.0f)) {
        error = "the design's GameDesignAsset.minimumBaseWindow must be above 0 and at most 1 (a fraction of the bar), got " +
                nlohmann::json(design->minimumBaseWindow).dump();
        return false;
    }
    levels = int(design->levels.size());
    limit = design->minimumBaseWindow;
    return true;
}

}  // namespace app
