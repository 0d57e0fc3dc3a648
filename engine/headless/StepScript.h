// The step language that scripts a headless run (`flexfling sim --do "..."`, scenario tests,
// and the recordings of `flexfling play --record` that sim and shot replay).
//
// Model: a script is a list of steps separated by ';' or new lines; blank steps are skipped
// and '#' starts a comment that runs to the end of the line. Each step is a word and its
// arguments, separated by spaces:
//   hold S          press, keep the pointer held S seconds of game time, release
//   throw F         press, hold until the throw bar first reaches at least F (0..1) while
//                   filling, or stops rising, and release on that frame
//   wait S          let S seconds of game time pass
//   tap             press for one frame, release on the next
//   tap X Y         the same at screen pixel X, Y (origin at the bottom-left corner, y up,
//                   as the pointer reports it); the pointer stays there afterwards
//   click NAME      tap the centre of the button on the object named NAME (the rest of the
//                   step, spaces included); fails if no such button is visible and clickable
//   frames N        run N frames
//   until EVENT [S] run until the bus event EVENT is raised, at most S seconds (default 30)
// Steps at a frame, as `flexfling play --record` writes them: FRAME is the 1-based number of
// an engine frame of the run (the trace's "frame"); each runs frames until FRAME - 1 have run,
// then acts, so frame FRAME is the first to see it. Their frames never decrease along the
// script, and a frame already run when the step is reached fails the step.
//   press FRAME [X Y]    the pointer goes down (at screen pixel X, Y; from -4096 to 4096,
//                        since a held pointer may leave the window)
//   release FRAME [X Y]  the pointer goes up; a press and release at the same frame are
//                        both seen, as a press in that frame and a release in the next
//   screen FRAME W H     the screen is W x H pixels from that frame on
//   run-to FRAME         run frames until FRAME have run
// Header steps describe the run rather than drive it; each comes at most once and before any
// step that runs frames. The command that reads the script applies them before the scene
// loads (LevelRun.h); the runner skips them:
//   seed N               the random generator's seed (as --seed)
//   dt S                 seconds per frame, from 0.001 to 0.1 (as --dt)
//   saved-level N        the saved record's current level before the scene loads
//   content HASH         the checksum of the content the script was recorded with
//                        (ContentChecksum.h: 16 hexadecimal digits); another content is refused
// Seconds are non-negative decimal numbers ("0.5", "2", "1e-1") up to kMaxSeconds (an hour
// of game time); frame counts (frames N, FRAME) are whole numbers up to kMaxFrames; X and Y
// are at most kMaxPixels; a seed is any 64-bit whole number, a saved level up to kMaxSavedLevel.
// Larger values are refused: a run must end.
// Parsing checks everything before a run starts; a bad step is reported as
// "<source>:<line>:<column>: step <n> '<text>': <what is wrong>", where the step's text and
// any piece of it quoted are clipped and have control bytes escaped (EchoText.h).
//
// Not here: running the steps (HeadlessRunner.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Step {
    enum class Kind { Hold, Throw, Wait, Tap, Frames, Until, Click, Press, Release, Screen, RunTo, Seed, Dt, SavedLevel, Content };
    Kind kind = Kind::Wait;
    double seconds = 0.0;  // hold, wait, until (its limit), dt
    float fraction = 0.0f;  // throw
    int64_t frames = 0;  // frames; the FRAME of press, release, screen, run-to; saved-level's N
    std::string event;  // until
    bool at = false;    // tap, press, release: at (x, y) rather than wherever the pointer is
    float x = 0.0f, y = 0.0f;  // tap, press, release: screen pixels; screen: width and height
    std::string name;   // click: the button's object name; content: the checksum
    uint64_t seed = 0;  // seed

    // Header steps configure the run and are skipped by the runner.
    bool header() const { return kind >= Kind::Seed; }
    // Steps at a frame (press, release, screen, run-to).
    bool atFrame() const { return kind >= Kind::Press && kind <= Kind::RunTo; }
    // Where the step was written, for messages: 1-based line and column, and its text.
    int line = 1;
    int column = 1;
    std::string text;  // clipped and escaped for messages (EchoText.h)
};

// What a script's header steps say; each is unset when the script has no such step.
struct ScriptHeader {
    std::optional<uint64_t> seed;
    std::optional<double> dt;
    std::optional<int64_t> savedLevel;
    std::optional<std::string> content;
};

class StepScript {
public:
    static constexpr double kDefaultUntilSeconds = 30.0;
    static constexpr double kMaxSeconds = 3600.0;    // hold, wait, until's limit
    static constexpr int64_t kMaxFrames = 216000;    // an hour at 60 frames a second
    static constexpr double kMaxPixels = 4096.0;     // tap X Y: the largest screen side
    static constexpr double kMinDt = 0.001, kMaxDt = 0.1;  // dt S
    static constexpr int64_t kMaxSavedLevel = 1 << 30;

    // Parses `text`; `source` names it in messages ("--do", a file name). Returns false and
    // sets `error` on the first bad step (then `steps` holds the steps before it).
    static bool Parse(std::string_view text, std::vector<Step>& steps, std::string& error,
                      std::string_view source = "steps");
    // "hold 0.5", "until OnLevelCompleted 30": a step written back in its canonical form,
    // which parses to the same step.
    static std::string Describe(const Step& step);
    static ScriptHeader HeaderOf(const std::vector<Step>& steps);
};

}  // namespace engine
