// Runs a scene without a window, at a fixed delta, driven by steps: `flexfling sim` and the
// scenario tests share it.
//
// Model: a runner owns a World, the ContentLibrary it loads from and a ScriptedPointer that
// stands in for the player's finger. Construction registers the component types (engine and
// game, through the caller's callback), points the data directory at the chosen folder, seeds
// the global random generator and installs the trace sink (RunnerHooks), so every bus event is
// seen with its frame and game time (and kept, unless `keepTrace` is off: the commands stream
// the trace instead). The runner knows no game event: the caller says how
// a `throw` step reads the bar (`throwBar`), which header steps of its own a script may hold
// (`steps`, StepScript::AddHeader), and what the game needs in the world before its scene
// loads (its session, say) is the caller's `prepare` step, which Load() runs after seeding and
// before building the scene. Load() then builds the scene; each Frame() runs one
// engine frame of exactly `dt` seconds. With the same content, seed, dt and steps two runs
// produce the same frames and the same trace, bit for bit.
//   engine::HeadlessRunner run({.contentDir = "content", .registerTypes = RegisterAll, .throwBar = ReadBar});
//   if (!run.Load()) { for (auto& e : run.errors()) std::cerr << e << '\n'; }
//   run.Run("throw 0.5; until OnPlayerPositionResetted");
//   EXPECT_EQ(run.State()["player"]["level"], 3);
// Steps at a frame (press, release, screen, run-to) replay a recorded session: a pointer change
// is delivered as the play loop delivers it (DeliverPointerChange), so the replay sees what
// the session saw; header steps are the caller's to apply and are skipped here.
// Pointer steps (hold, throw, tap) end with the release delivered: their last frame is the
// one in which the game sees the pointer go up. Durations are seconds of game (scaled) time.
// A time limit (`--max-time`) stops any step once game time reaches it.
// Content problems stop a run as they stop a load: Load() fails when the scene, or a template
// it reads as it starts (the level to play), has problems; a template read later in the run
// (the next level, after a reload) that has problems stops the step under way (Failed, the
// rest not run) and contentBroken() says so. Either way errors() lists the problems.
// The trace sink and the data directory are process-wide, so only one runner may exist at a
// time; the destructor uninstalls the sink.
//
// Not here: rendering (the shot command adds it), parsing the steps (StepScript.h).
#pragma once

#include "engine/content/ContentLibrary.h"
#include "engine/input/Input.h"
#include "engine/headless/StepScript.h"
#include "engine/scene/World.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TypeRegistry;

// One bus event as the runner saw it.
struct TraceEvent {
    uint64_t frame = 0;  // 0 while the scene loads, then the frame count (the first frame is 1)
    double time = 0.0;   // game time at the raise
    std::string event;
    nlohmann::json args;
};

struct RunnerSettings {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir;      // empty: the data directory is left as it is
    std::string scene = "level";        // scene name: the file scenes/<scene>.json
    uint64_t seed = 1;
    float dt = 1.0f / 60.0f;            // seconds of real time per frame (> 0)
    std::function<void(TypeRegistry&)> registerTypes;
    // The language Run() parses: the engine's steps and the caller's header words.
    StepScript steps;
    // How `throw` steps read the bar: its value (0..1) if `event` reports the bar, nullopt for
    // every other event. Without it a `throw` step sees no bar and gives up at its limit.
    std::function<std::optional<float>(const TraceEvent& event)> throwBar;
    // Run by Load() once the data directory exists and the generator is seeded, before the
    // scene is built: what the world must hold before its scene loads. False (with `error`
    // set) fails the load; the error is listed in errors().
    std::function<bool(World& world, ContentLibrary& content, std::string& error)> prepare;
    // Called with each trace line as its event is raised (`--trace` prints them).
    std::function<void(const std::string& line)> onTraceLine;
    // Keep every event in memory for trace(), Events() and TraceLines() (tests read them).
    // Without it nothing accumulates however long the run: `until` watches the events as
    // they are raised and `throw` reads the bar of the current frame only.
    bool keepTrace = true;
};

enum class StepResult {
    Done,       // the step ran to its end
    TimedOut,   // `until` or `throw` gave up after its time limit
    TimeLimit,  // the runner's time limit stopped it
    Failed,     // the step could not be done (`click` found no visible button, content problems
                // stopped the run); later steps are not run
};

class HeadlessRunner {
public:
    explicit HeadlessRunner(RunnerSettings settings);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Builds the scene. On failure returns false and errors() lists every problem (each one
    // also went to the log as it was found).
    bool Load();
    const std::vector<std::string>& errors() const { return errors_; }

    // ---- steps ----
    // Parses and runs `script`. Returns false if it did not parse (the message is in
    // errors(), nothing runs) or a step timed out (described in notes()).
    bool Run(std::string_view script, std::string_view source = "steps");
    // Runs the steps in order; stops early at the time limit or a failed step. Returns false
    // if a step timed out or failed. Timeouts and a cut by the time limit are described in notes().
    bool RunSteps(const std::vector<Step>& steps);
    StepResult RunStep(const Step& step);

    void Frame();
    StepResult Frames(int64_t count);
    StepResult Wait(double seconds);
    StepResult Hold(double seconds);
    StepResult Throw(float fraction, double limitSeconds = StepScript::kDefaultUntilSeconds);
    StepResult Tap();
    // Moves the pointer to a screen point (pixels, origin bottom-left) and taps there.
    StepResult TapAt(Vec2 screenPoint);
    // Taps the centre of the clickable button on the object named `name`: interactable and
    // enabled, its object active, its canvas shown, and topmost at its centre. Failed (the
    // reason in failure()) when there is none; the pointer is not touched then.
    StepResult Click(std::string_view name);
    // Why the last step failed or timed out.
    const std::string& failure() const { return stalled_; }
    StepResult Until(std::string_view event, double limitSeconds = StepScript::kDefaultUntilSeconds);
    // Steps at a frame: run frames until `target` - 1 have run, then act (RunTo: until `target`
    // have). Failed when the run is already past that frame.
    StepResult PointerAt(uint64_t target, bool held, std::optional<Vec2> at = std::nullopt);
    StepResult ScreenAt(uint64_t target, int width, int height);
    StepResult RunTo(uint64_t target);
    // Runs frames until game time reaches `time` (nothing if it already has).
    void RunUntilTime(double time);

    // No frame starts once game time has reached this (nullopt: no limit).
    void SetTimeLimit(std::optional<double> time) { timeLimit_ = time; }
    bool timeLimitReached() const;
    // A template read during the run had problems (see the header); no step runs any more.
    bool contentBroken() const { return contentBroken_; }

    // ---- what happened ----
    uint64_t frame() const { return world_->time().frameCount; }
    double time() const { return world_->time().time; }
    float dt() const { return settings_.dt; }
    const std::vector<TraceEvent>& trace() const { return trace_; }
    std::vector<std::string> TraceLines() const;
    // Events named `event` captured so far.
    std::vector<TraceEvent> Events(std::string_view event) const;
    void ClearTrace() { trace_.clear(); }
    // Timeouts and cut-short steps, one line each, with the step's position.
    const std::vector<std::string>& notes() const { return notes_; }

    // The game's state from its provider (RunnerHooks), and the `--state` line.
    nlohmann::json State();
    std::string StateLine();

    // {"frame":74,"t":1.2333,"event":"OnGateTriggered","args":["adder",5]}; t is rounded to
    // four decimals.
    static std::string FormatTraceLine(const TraceEvent& event);

    // ---- access ----
    World& world() { return *world_; }
    ContentLibrary& content() { return *content_; }
    ScriptedPointer& pointer() { return pointer_; }
    Input& input() { return world_->Service<Input>(); }
    const RunnerSettings& settings() const { return settings_; }

private:
    void OnEvent(std::string_view event, const nlohmann::json& args);
    // Records and logs a problem; returns false.
    bool Fail(std::string message);
    // Frames a step may run before the runner decides game time is not advancing.
    int64_t FrameBudget(double seconds) const;
    bool Elapsed(double since, double seconds) const;
    void Note(const Step* step, const std::string& what);
    // Whether a step must stop now (the time limit, or content problems), and its result.
    bool Halted() const;
    StepResult HaltResult();
    // A pointer step cut short: lets go of the pointer.
    StepResult Stopped();
    // Runs frames until `count` have run; Failed if more already have.
    StepResult Reach(uint64_t count);

    RunnerSettings settings_;
    ScriptedPointer pointer_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<World> world_;  // declared after content_: destroyed first
    std::vector<TraceEvent> trace_;
    std::vector<std::string> errors_;
    std::vector<std::string> notes_;
    std::optional<double> timeLimit_;
    std::size_t contentErrorsSeen_ = 0;  // content problems found by the load
    bool contentBroken_ = false;
    std::string contentProblem_;
    std::optional<float> barThisFrame_;  // the last bar reading of the current frame
    std::optional<std::string> waitingFor_;  // the event an `until` step is waiting for
    bool waitedRaised_ = false;
    std::string stalled_;                // why the last step gave up, for its note
    std::string source_ = "steps";       // names the script in notes
};

}  // namespace engine
