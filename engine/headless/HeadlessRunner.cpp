/*
 * Plays a scene without drawing it, driven by a script of steps. Load comes first; Run then parses
 * the script, and RunSteps hands each step to RunStep, whose steps advance the world through
 * Frame. Input goes in through pointer_, which the world's Input has as its source, and events
 * come back through the trace sink into OnEvent, where Until and Throw pick up what they wait for.
 * Steps ask Halted before each frame, and one that cannot finish leaves its reason in stalled_ for
 * RunSteps to note.
 */
#include "engine/headless/HeadlessRunner.h"

#include "engine/audio/SoundLibrary.h"
#include "engine/content/TypeRegistry.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/EchoText.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/render/Screen.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {
// %g drops trailing zeros and float noise: 30 prints as "30", and 0.8f widened to double still
// prints as "0.8".
std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}
}  // namespace

HeadlessRunner::HeadlessRunner(RunnerSettings settings) : settings_(std::move(settings)) {
    // Written as !(dt > 0) so that NaN is refused too; isfinite catches infinity.
    if (!(settings_.dt > 0.0f) || !std::isfinite(settings_.dt)) {
        Fail("the frame delta must be a positive number of seconds, got " + Seconds(settings_.dt));
        settings_.dt = 1.0f / 60.0f;  // keeps the world usable; Load() refuses to run
    }
    if (settings_.registerTypes) settings_.registerTypes(TypeRegistry::Global());
    if (!settings_.dataDir.empty()) DataDirectory::Set(settings_.dataDir);
    content_ = std::make_unique<ContentLibrary>(settings_.contentDir);
    SoundLibrary::Shared().SetDirectory(settings_.contentDir / "sounds");
    world_ = std::make_unique<World>();
    content_->InstallSceneLoader(*world_);
    world_->Service<Input>().SetSource(&pointer_);
    // The sink captures `this`, so the runner must stay at its address until the destructor clears
    // the sink.
    RunnerHooks::SetTraceSink([this](std::string_view event, const nlohmann::json& args) { OnEvent(event, args); });
}

HeadlessRunner::~HeadlessRunner() {
    // Nothing is traced after the run: `--state` must stay the last line.
    RunnerHooks::SetTraceSink(nullptr);
    // The scene goes before the library its components may still point into.
    world_.reset();
    content_.reset();
}

bool HeadlessRunner::Load() {
    // Errors from the constructor, such as a bad dt, end the load here. Past this line errors_ is
    // empty, so the assignments from the library below overwrite nothing.
    if (!errors_.empty()) return false;
    if (!settings_.dataDir.empty()) {
        std::string why;
        if (!DataDirectory::Ensure(&why)) return Fail(why);
    }
    // Seeded before `prepare` and the scene load, so what they draw from Random repeats for the
    // same seed.
    Random::Seed(settings_.seed);
    if (settings_.prepare) {
        std::string why;
        if (!settings_.prepare(*world_, *content_, why)) return Fail(why.empty() ? "the world could not be prepared" : why);
    }
    // The library's scene loader logs each problem as it finds it.
    if (!world_->LoadSceneNow(settings_.scene)) {
        errors_ = content_->errors();
        if (errors_.empty()) return Fail("scene \"" + settings_.scene + "\" could not be loaded");
        return false;
    }
    // The scene itself loaded, but a template it reads as it starts (the level to play) did
    // not: as much a failed load, or the run would play without what that template holds.
    if (!content_->errors().empty()) {
        errors_ = content_->errors();
        return false;
    }
    // The library has no errors at this point, so the count starts at 0 and Frame takes whatever
    // appears later as a problem met in play.
    contentErrorsSeen_ = content_->errors().size();
    return true;
}

// Returns false so that a bool caller can log, record and leave in one `return Fail(...)`.
bool HeadlessRunner::Fail(std::string message) {
    Log::Error(message);
    errors_.push_back(std::move(message));
    return false;
}

void HeadlessRunner::OnEvent(std::string_view event, const nlohmann::json& args) {
    // Stands before the early return below, because Until must see its event even when nothing
    // else wants the trace.
    if (waitingFor_ && event == *waitingFor_) waitedRaised_ = true;
    if (!settings_.keepTrace && !settings_.throwBar && !settings_.onTraceLine) return;
    TraceEvent e{frame(), time(), std::string(event), args};
    // An event that carries no bar leaves the frame's earlier reading alone; of several readings
    // in one frame the last one wins.
    if (settings_.throwBar)
        if (std::optional<float> bar = settings_.throwBar(e)) barThisFrame_ = bar;
    if (settings_.onTraceLine) settings_.onTraceLine(FormatTraceLine(e));
    // Moved from last, since the bar and the trace line above still read `e`.
    if (settings_.keepTrace) trace_.push_back(std::move(e));
}

std::string HeadlessRunner::FormatTraceLine(const TraceEvent& e) {
    // Four decimals keep float noise out of the line: the first frame at 1/60 s prints as 0.0167.
    const double t = std::round(e.time * 1e4) / 1e4;
    std::string line = "{\"frame\":" + std::to_string(e.frame) + ",\"t\":" + nlohmann::json(t).dump() +
                       ",\"event\":" + nlohmann::json(e.event).dump() + ",\"args\":";
    // Null args are written as an empty list, so a reader of the line does not meet null there.
    line += e.args.is_null() ? "[]" : e.args.dump();
    line += '}';
    return line;
}

std::vector<std::string> HeadlessRunner::TraceLines() const {
    std::vector<std::string> out;
    out.reserve(trace_.size());
    for (const TraceEvent& e : trace_) out.push_back(FormatTraceLine(e));
    return out;
}

// Searches the kept trace, which OnEvent fills only with settings_.keepTrace on; without it the
// result is empty.
std::vector<TraceEvent> HeadlessRunner::Events(std::string_view event) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : trace_)
        if (e.event == event) out.push_back(e);
    return out;
}

nlohmann::json HeadlessRunner::State() { return RunnerHooks::State(*world_); }

std::string HeadlessRunner::StateLine() { return nlohmann::json{{"state", State()}}.dump(); }

// ---- frames and time ----

void HeadlessRunner::Frame() {
    // Cleared before the frame runs, so Throw sees only a bar reported during this very frame.
    barThisFrame_.reset();
    RunFrame(*world_, settings_.dt);
    // A template read in play (the next level's) that has problems: what it would build is
    // missing, so the run is not the game's any more. Its problems went to the log.
    if (const std::vector<std::string>& problems = content_->errors(); problems.size() > contentErrorsSeen_) {
        // Only the first break writes the message. With 0 problems seen and 3 now listed, it
        // counts 3 and quotes problems[0].
        if (!contentBroken_)
            contentProblem_ = "content problems stopped the run (" + std::to_string(problems.size() - contentErrorsSeen_) +
                              ", listed above; the first: " + problems[contentErrorsSeen_] + ")";
        contentBroken_ = true;
        // Copies just the problems not yet seen, then moves the mark, so no problem enters errors_
        // twice.
        errors_.insert(errors_.end(), problems.begin() + std::ptrdiff_t(contentErrorsSeen_), problems.end());
        contentErrorsSeen_ = problems.size();
    }
}

// Game time is a sum of float deltas, so "S seconds have passed" allows a sliver of a frame
// for rounding: `wait 1` at 1/60 s is 60 frames whatever the last bits of the sum say.
bool HeadlessRunner::Elapsed(double since, double seconds) const {
    // The slack is a thousandth of a frame: at 1/60 s about 0.0000167 s, so `wait 1` ends once
    // 0.9999833 s have passed.
    return time() - since >= seconds - static_cast<double>(settings_.dt) * 1e-3;
}

// Measured from game time 0, so the limit covers the whole run and not a single step.
bool HeadlessRunner::timeLimitReached() const { return timeLimit_ && Elapsed(0.0, *timeLimit_); }

int64_t HeadlessRunner::FrameBudget(double seconds) const {
    // Room for a time scale down to 1/20 (slow motion), then a step gives up rather than spin.
    // A step longer than int64 frames (only a time limit ends it) has no budget to run out.
    const double frames = std::ceil(seconds / settings_.dt) * 20.0 + 600.0;
    // 9.0e18 lies below the int64 maximum of about 9.22e18, so the cast cannot overflow. One
    // second at 1/60 s gives 60 * 20 + 600 = 1800 frames.
    return frames < 9.0e18 ? static_cast<int64_t>(frames) : std::numeric_limits<int64_t>::max();
}

bool HeadlessRunner::Halted() const { return contentBroken_ || timeLimitReached(); }

StepResult HeadlessRunner::HaltResult() {
    // Broken content outranks the time limit when both hold, so the run is reported as failed and
    // not as merely out of time.
    if (!contentBroken_) return StepResult::TimeLimit;
    stalled_ = contentProblem_;
    return StepResult::Failed;
}

// The way out for steps that may have the pointer down: it is let go before the halt is reported,
// so a press does not outlive its step.
StepResult HeadlessRunner::Stopped() {
    pointer_.Release();  // delivered by the next frame, if the caller runs one
    return HaltResult();
}

// A count of 0 or less runs nothing and is Done. Halted is asked before a frame and not after the
// last one, so a limit reached by that frame is left for the next step to report.
StepResult HeadlessRunner::Frames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if (Halted()) return HaltResult();
        Frame();
    }
    return StepResult::Done;
}

// Waits in game time, which a time scale can slow or stop; the frame budget is what ends the loop
// then. Zero seconds are already elapsed, so no frame runs.
StepResult HeadlessRunner::Wait(double seconds) {
    const double start = time();
    int64_t budget = FrameBudget(seconds);
    while (!Elapsed(start, seconds)) {
        if (Halted()) return HaltResult();
        if (budget-- <= 0) {
            stalled_ = "game time stopped advancing";
            return StepResult::TimedOut;
        }
        Frame();
    }
    return StepResult::Done;
}

// A `t` that is not ahead of the current time runs no frame. Wait's result is not passed on.
void HeadlessRunner::RunUntilTime(double t) {
    if (t > time()) Wait(t - time());
}

StepResult HeadlessRunner::Hold(double seconds) {
    const double start = time();
    int64_t budget = FrameBudget(seconds);
    pointer_.Press();
    // At least one held frame, so `hold 0` is still a press the game sees.
    do {
        if (Halted()) return Stopped();
        if (budget-- <= 0) {
            pointer_.Release();
            stalled_ = "game time stopped advancing";
            return StepResult::TimedOut;
        }
        Frame();
    } while (!Elapsed(start, seconds));
    pointer_.Release();
    if (Halted()) return Stopped();
    // The release needs a frame of its own to reach the game, so at 1/60 s and normal speed `hold
    // 1` runs 60 held frames and this one.
    Frame();
    return StepResult::Done;
}

// Holds the pointer until the bar reported through settings_.throwBar reaches `fraction` or comes
// to rest, then releases it. Time and frames are both limited, so a bar that never shows cannot
// keep the loop going.
StepResult HeadlessRunner::Throw(float fraction, double limitSeconds) {
    const double start = time();
    int64_t budget = FrameBudget(limitSeconds);
    pointer_.Press();
    std::optional<float> previous;
    StepResult result = StepResult::TimedOut;
    for (;;) {
        if (Halted()) return Stopped();
        Frame();
        // A frame without a reading leaves `previous` as it was, so rest is judged against the
        // last bar shown.
        if (barThisFrame_) {
            const float v = *barThisFrame_;
            // Reached, or resting (the tutorial stops the bar short of full). A bar that reads
            // 0 twice at the start of a press is turning upward, not resting.
            if (v >= fraction || (previous && v <= *previous && v > 0.0f)) {
                // For a fraction of 0.8, the readings 0.3, 0.6, 0.6 end here at 0.6, and so would
                // a fall to 0.5; 0, 0, 0.1 carry on.
                result = StepResult::Done;
                break;
            }
            previous = v;
        }
        // Tested after the bar, so a throw that gets there in its last allowed frame still counts
        // as done.
        if (Elapsed(start, limitSeconds) || --budget <= 0) {
            // `previous` tells the two cases apart: it is set only once a bar has been read that
            // did not end the loop.
            stalled_ = previous ? "the throw bar did not reach " + Seconds(fraction) + " within " + Seconds(limitSeconds) + " s"
                                : "the throw bar was not updated while the pointer was held (" + Seconds(limitSeconds) +
                                      " s); released";
            break;
        }
    }
    // The game reads the release in the next frame and throws with the bar it last showed.
    pointer_.Release();
    if (Halted()) return Stopped();
    // A throw that timed out comes this way too: the game still gets the release, and the caller
    // still gets TimedOut.
    Frame();
    return result;
}

// The press and the release each get a frame of their own, so a tap that completes takes two.
StepResult HeadlessRunner::Tap() {
    pointer_.Press();
    if (Halted()) return Stopped();
    Frame();
    pointer_.Release();
    if (Halted()) return Stopped();
    Frame();
    return StepResult::Done;
}

StepResult HeadlessRunner::TapAt(Vec2 screenPoint) {
    pointer_.MoveTo(screenPoint);
    return Tap();
}

// Taps the middle of the first button of that name that is visible, interactable and not covered.
// Several buttons may share a name, so one that is turned down does not end the search; if none
// will do, `why` holds the reason of the last one turned down.
StepResult HeadlessRunner::Click(std::string_view name) {
    // Quoted as every outside input is: clipped, control bytes escaped.
    const std::string quoted = "'" + EchoText(name) + "'";
    UiButton* target = nullptr;
    std::string why = "no button named " + quoted;
    Vec2 centre{0.0f};
    for (UiButton* b : world_->FindAll<UiButton>(true)) {
        if (b->object().name() != name) continue;
        const Canvas* canvas = b->GetComponentInParent<Canvas>(true);
        const UiRect* rect = b->GetComponent<UiRect>();
        if (!b->isActiveAndEnabled() || !canvas || !canvas->visible()) {
            why = "button " + quoted + " is hidden";
            continue;
        }
        if (!b->interactable || !rect) {
            why = "button " + quoted + (rect ? " is not interactable" : " has no rectangle");
            continue;
        }
        const Vec2 size = rect->pixelSize();
        // The step from the pivot to the middle of the rectangle: a pivot of (0, 0) and a size of
        // 200 by 50 give (100, 25), and a pivot of (0.5, 0.5) gives zero.
        const Vec3 local((Vec2(0.5f) - rect->pivot) * size, 0.0f);
        centre = Vec2(b->transform().TransformPoint(local));
        // Asks the UI which button lies at that point, because the tap goes to a position and not
        // to a button: with another on top, that one would take it.
        UiButton* top = world_->Service<UiSystem>().ButtonAt(centre);
        if (top != b) {
            why = "button " + quoted + " is covered by " + (top ? "'" + EchoText(top->object().name()) + "'" : "nothing clickable");
            continue;
        }
        target = b;
        break;
    }
    if (!target) {
        stalled_ = why;
        return StepResult::Failed;
    }
    return TapAt(centre);
}

StepResult HeadlessRunner::Until(std::string_view event, double limitSeconds) {
    const double start = time();
    int64_t budget = FrameBudget(limitSeconds);
    // Watched as the events are raised, so it needs no trace kept.
    waitingFor_ = std::string(event);
    // Cleared here, so an event raised before this step does not count; it must come in a frame
    // the step runs.
    waitedRaised_ = false;
    // Ends the watch on every way out of the loop below, so later events are no longer compared
    // with this name.
    struct Done {
        std::optional<std::string>& waiting;
        ~Done() { waiting.reset(); }
    } done{waitingFor_};
    for (;;) {
        if (Halted()) return HaltResult();
        // Tested before the frame, so a limit of 0 times out without running one, while an event
        // raised in the last allowed frame is still seen below.
        if (Elapsed(start, limitSeconds) || budget-- <= 0) {
            stalled_ = std::string(event) + " was not raised within " + Seconds(limitSeconds) + " s";
            return StepResult::TimedOut;
        }
        Frame();
        if (waitedRaised_) return StepResult::Done;
    }
}

// Runs until `count` frames have run in all. Already being there is Done with no frame run, so
// several changes can be made ahead of the same frame.
StepResult HeadlessRunner::Reach(uint64_t count) {
    if (frame() > count) {
        // Names the frame after `count`: PointerAt for frame 10 passes 9, and at frame 12 the
        // message says that frame 10 has already run.
        stalled_ = "frame " + std::to_string(count + 1) + " has already run (the run is at frame " + std::to_string(frame()) + ")";
        return StepResult::Failed;
    }
    while (frame() < count) {
        if (Halted()) return HaltResult();
        Frame();
    }
    return StepResult::Done;
}

// Stops one frame short of `target`, so the change is in place when that frame runs. `target` is
// unsigned and must be at least 1; on a fresh run, 1 means that no frame runs first.
StepResult HeadlessRunner::PointerAt(uint64_t target, bool held, std::optional<Vec2> at) {
    if (const StepResult r = Reach(target - 1); r != StepResult::Done) return r;
    const PointerState now = pointer_.Poll();
    // Without a position the pointer stays where it is and only its held state is set.
    DeliverPointerChange(input(), pointer_, {held, at ? *at : now.position});
    return StepResult::Done;
}

StepResult HeadlessRunner::ScreenAt(uint64_t target, int width, int height) {
    if (const StepResult r = Reach(target - 1); r != StepResult::Done) return r;
    world_->Service<Screen>().SetSize(width, height);
    return StepResult::Done;
}

// Runs `target` itself as well, one frame further than PointerAt and ScreenAt go for the same
// number.
StepResult HeadlessRunner::RunTo(uint64_t target) { return Reach(target); }

// ---- steps ----

StepResult HeadlessRunner::RunStep(const Step& step) {
    switch (step.kind) {
        case Step::Kind::Hold: return Hold(step.seconds);
        case Step::Kind::Throw: return Throw(step.fraction);
        case Step::Kind::Wait: return Wait(step.seconds);
        case Step::Kind::Tap: return step.at ? TapAt(Vec2(step.x, step.y)) : Tap();
        case Step::Kind::Click: return Click(step.name);
        case Step::Kind::Frames: return Frames(step.frames);
        case Step::Kind::Until: return Until(step.event, step.seconds);
        // Both kinds share one path; the kind itself gives the held state, and step.frames is the
        // frame the change is for.
        case Step::Kind::Press:
        case Step::Kind::Release:
            return PointerAt(uint64_t(step.frames), step.kind == Step::Kind::Press,
                             step.at ? std::optional<Vec2>(Vec2(step.x, step.y)) : std::nullopt);
        // This kind carries its width and height in x and y.
        case Step::Kind::Screen: return ScreenAt(uint64_t(step.frames), int(step.x), int(step.y));
        case Step::Kind::RunTo: return RunTo(uint64_t(step.frames));
        // These kinds run no frame and succeed. The seed and the frame delta used here come from
        // settings_.
        case Step::Kind::Seed:
        case Step::Kind::Dt:
        case Step::Kind::Content:
        case Step::Kind::Header: return StepResult::Done;
    }
    return StepResult::Done;
}

// Writes source:line:column before the message, with the source name that Run stored in source_.
void HeadlessRunner::Note(const Step* step, const std::string& what) {
    notes_.push_back(source_ + ":" + std::to_string(step->line) + ":" + std::to_string(step->column) + ": step '" +
                     step->text + "': " + what);
}

// Runs the steps in order. A timeout is noted and makes the result false, but the later steps
// still run; a failure stops the run at once.
bool HeadlessRunner::RunSteps(const std::vector<Step>& steps) {
    bool ok = true;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const StepResult r = RunStep(step);
        if (r == StepResult::TimedOut) {
            Note(&step, stalled_);
            ok = false;
        } else if (r == StepResult::Failed) {
            // Steps never started: stopping at index 1 of 5 leaves 5 - 1 - 1 = 3.
            const std::size_t left = steps.size() - i - 1;
            Note(&step, stalled_ + (left ? " (" + std::to_string(left) + " later step" + (left > 1 ? "s" : "") + " not run)" : ""));
            return false;
        } else if (r == StepResult::TimeLimit) {
            const std::size_t left = steps.size() - i - 1;
            Note(&step, "stopped at the time limit of " + Seconds(*timeLimit_) + " s" +
                            (left ? " (" + std::to_string(left) + " later step" + (left > 1 ? "s" : "") + " not run)" : ""));
            // Reaching the time limit ends the run without counting as a failure: the result stays
            // true unless an earlier step timed out.
            break;
        }
    }
    return ok;
}

bool HeadlessRunner::Run(std::string_view script, std::string_view source) {
    std::vector<Step> steps;
    std::string error;
    // A script that does not parse runs none of its steps, and the parser's message goes into
    // errors_.
    if (!settings_.steps.Parse(script, steps, error, source)) return Fail(error);
    source_ = std::string(source);
    return RunSteps(steps);
}

}  // namespace engine
