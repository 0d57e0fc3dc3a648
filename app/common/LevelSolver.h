// LevelSolver: plays one level headless, tries every release the throw bar offers and follows
// the best line to the end of the level (`flexfling solve`).
//
// Model: the level runs in a HeadlessRunner exactly as `flexfling sim` runs it (same scene,
// seed 1, dt 1/60, a fresh data directory, saved level N). At each point where the player may
// throw (a "decision"), the solver tries every hold of k = 1 .. 2·fill frames: the bar rises
// to full and comes down again in that time, so every value it can show, going up and coming
// down, is released once. The tries run in child processes (fork copies the whole world): a
// holder forked from the decision's state presses, plays the held frames one by one and after
// the k-th forks the try of hold k, which lets go, runs until the throw is resolved and writes
// one small record into a pipe; the holder sends the records back whole. So the held frames
// are played once per decision, a try costs only its own throw, and the tries run side by
// side. The parent then plays the chosen hold itself as a step of the winning script, waits
// as the script waits, and goes on to the next decision.
// Choice: a throw into the final minigame or a stop on the last base (the minigame is then
// one throw away, and the stop adds that base's ring bonus), else a stop on a base, else a
// short stop that gets further along the segment; among equals the higher player level (the
// level he carries into the minigame decides its cubes), then the throw straight in, then the
// widest run of equal outcomes (its middle frame), so the script keeps the most room on both
// sides. Only runs at least `minimumWindow` of the bar wide count, unless there are none.
// Windows: runs of consecutive holds that stop on the base, as bar values and directions.
// Deterministic: the same content gives the same report (the children only report back).
// Desktop only (POSIX fork); the game itself never solves.
//
// Not here: printing the report and reading the window limit from the design (SolveCommand.cpp).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct SolveSettings {
    std::filesystem::path contentDir;
    int jobs = 2;            // tries run at once
    int maxDecisions = 40;   // throws per level before the solver gives up
    // The narrowest run of the bar the best line may rely on (the design's minimumBaseWindow,
    // which the caller reads); 0 lets every run count.
    float minimumWindow = 0.0f;
};

// A run of consecutive holds that end on the base.
struct BaseWindow {
    int firstHold = 0, lastHold = 0;   // held frames
    float from = 0.0f, to = 0.0f;      // bar values released at the first and last hold
    bool rising = true;                // the bar was filling (false: coming down)
    float width() const;               // |to - from|
};

// One throw of the best line.
struct Decision {
    int segment = 0;                 // the segment he threw from
    int hold = 0;                    // held frames chosen
    float bar = 0.0f;                // the bar value released
    std::string outcome;             // "base", "short", "water", "minigame", "failed", "none"
    int levelBefore = 0, levelAfter = 0;
    std::vector<BaseWindow> windows;  // of this decision's tries
    std::string tries;               // one letter per hold: B base, . short, W water, M minigame, F failed, ? none
    std::vector<float> bars;         // the bar value released, per hold
    // The window that holds the chosen release (zero width unless outcome is base/minigame).
    float chosenWindow = 0.0f;
};

struct LevelReport {
    int level = 0;            // saved level index, 0-based
    int segments = 0;
    std::vector<Decision> decisions;
    bool reachedMinigame = false;
    int cubesReached = 0;
    int cubes = 0;
    bool bossBeaten = false;
    bool completed = false;   // OnLevelCompleted was raised
    int finalLevel = 0;       // the player's level at the end
    std::string script;       // the winning steps, for `flexfling sim --saved-level N`
    std::string problem;      // why the level is not won (empty when completed)
    bool badContent = false;  // the level could not be built: its content has problems
    double seconds = 0.0;     // wall-clock time of the solve

    bool winnable() const { return completed; }
    // The narrowest window the line relies on for a stop on a base, per segment, and where.
    nlohmann::json ToJson() const;
};

// Plays level `level` (0-based, the saved level) and reports the best line.
LevelReport SolveLevel(const SolveSettings& settings, int level);

// The typical player: how often a player who aims well but releases with a human's timing
// error passes the level in one attempt (`flexfling solve --players N`).
//
// Model: at every throw he aims at the middle frame of the widest window, the longest run of
// consecutive holds that stop on a base or throw him into the final minigame, as the solver
// finds it from the state he is really in; with no such run, at the furthest short stop. He
// releases `error` frames late, error ~ Normal(0, σ) rounded to whole frames, where σ grows
// with the hold: σ² = sigmaFrames² + (weber · aimed hold in frames)². Each attempt is a real
// run of the game from the state that attempt is in: a short throw cracks the path, a hazard
// knocks him back, three cracks collapse it, an overshoot ends in the water, and the final
// minigame is played to its end. Attempts whose releases ended alike are in one state (the
// game is deterministic): a stop on a base or a throw into the minigame with the same level
// on the same segment (they differ by the frames the release took, a shift of the obstacles'
// clock smaller than a player's pause on a base), or short stops with one level within a
// twentieth of a segment; the state is searched and played once for all of them: the
// explorer forks one process per state, which plays it and goes on with those attempts. A
// state's window search tries only the holds that decide it: the two edges of the window an
// earlier state at the same place had (the solver's line, when given, seeds them), found
// exactly three holds at a time; the holds between and beyond are taken to end as the
// nearest ones tried (Explorer::Search).
// Deterministic: attempt i's error at throw t comes from its own counter-based generator
// (seed, i, t), so the report does not depend on the order the states are explored in.
struct PlayerModelSettings {
    int players = 100;          // attempts simulated
    uint64_t seed = 1;
    double sigmaFrames = 2.0;   // release jitter at no hold, in frames (33 ms at 60 Hz)
    double weber = 0.05;        // the part of σ that grows with the hold: 5 % of it
    // Throws played per attempt: after the last, an attempt that stopped on a base (or threw
    // himself into the minigame) counts as passed. 0: the level is played out.
    int throws = 0;
};

struct LevelPrediction {
    int level = 0;              // saved level index, 0-based
    int players = 0;
    int passed = 0;             // attempts that completed the level
    double passRate = 0.0;      // passed / players
    double meanAttempts = 0.0;  // attempts to a first win, 1 / passRate (0 when none passed)
    int hardestThrow = 0;       // the throw (1-based) where most attempts failed; 0 if none failed
    int hardestSegment = -1;    // the segment most failures happened on
    int failuresThere = 0;      // how many attempts failed at that throw
    double meanCubes = 0.0;     // cubes reached, over attempts that reached the final minigame
    int cubes = 0;              // cubes of the minigame
    double meanBossLevel = 0.0; // the player's level at the boss, over the same attempts
    int reachedMinigame = 0;
    int states = 0;             // distinct states searched (the cost of the prediction)
    std::string problem;        // why nothing could be predicted (empty when all went well)
    double seconds = 0.0;

    nlohmann::json ToJson() const;
};

// `line`, the solver's report of the same level (or null), tells where its windows are.
LevelPrediction PredictLevel(const SolveSettings& settings, const PlayerModelSettings& model, int level,
                             const LevelReport* line = nullptr);

// The hold a typical player aims at, in frames from 1, given what every hold from 1 did (one
// letter per hold as in Decision::tries: B base, M minigame, . short, W water, F failed): the
// middle of the longest run of B and M (the earlier middle frame of an even run, the earlier
// run on a tie); 0 when there is none.
int AimedHold(std::string_view outcomes);

// σ of the release error for an aimed hold of `hold` frames: sqrt(sigmaFrames² + (weber·hold)²).
double ReleaseSigma(const PlayerModelSettings& model, int hold);

// The release error of attempt `player` at throw `throwIndex`, in frames (not rounded):
// a standard normal from a counter-based generator, scaled by `sigma`.
double ReleaseError(uint64_t seed, int player, int throwIndex, double sigma);

// The number of level templates and the window limit (minimumBaseWindow, above 0 and at most
// 1) of the design the content's session file names, as the content library loads it. False,
// with `error`, when the design does not load or has no valid limit.
bool ReadSolveDesign(const std::filesystem::path& contentDir, int& levels, float& limit, std::string& error);

}  // namespace app
