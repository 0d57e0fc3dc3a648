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
// Not here: printing the report (SolveCommand.cpp), the window limit (design.json).
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct SolveSettings {
    std::filesystem::path contentDir;
    int jobs = 2;            // tries run at once
    int maxDecisions = 40;   // throws per level before the solver gives up
    float minimumWindow = 0.06f;  // the narrowest run of the bar the best line may rely on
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
    double seconds = 0.0;     // wall-clock time of the solve

    bool winnable() const { return completed; }
    // The narrowest window the line relies on for a stop on a base, per segment, and where.
    nlohmann::json ToJson() const;
};

LevelReport SolveLevel(const SolveSettings& settings, int level);

}  // namespace app
