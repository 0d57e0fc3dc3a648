// The step language that scripts a headless run (`flexfling sim --do "..."`, scenario tests).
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
// Seconds are non-negative decimal numbers ("0.5", "2", "1e-1") up to kMaxSeconds (an hour
// of game time); N is a whole number up to kMaxFrames; X and Y are at most kMaxPixels.
// Larger values are refused: a run must end.
// Parsing checks everything before a run starts; a bad step is reported as
// "<source>:<line>:<column>: step <n> '<text>': <what is wrong>", where the step's text and
// any piece of it quoted are clipped and have control bytes escaped (EchoText.h).
//
// Not here: running the steps (HeadlessRunner.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Step {
    enum class Kind { Hold, Throw, Wait, Tap, Frames, Until, Click };
    Kind kind = Kind::Wait;
    double seconds = 0.0;  // hold, wait, until (its limit)
    float fraction = 0.0f;  // throw
    int64_t frames = 0;  // frames
    std::string event;  // until
    bool at = false;    // tap: at `point` rather than wherever the pointer is
    float x = 0.0f, y = 0.0f;  // tap X Y, screen pixels
    std::string name;   // click: the button's object name
    // Where the step was written, for messages: 1-based line and column, and its text.
    int line = 1;
    int column = 1;
    std::string text;  // clipped and escaped for messages (EchoText.h)
};

class StepScript {
public:
    static constexpr double kDefaultUntilSeconds = 30.0;
    static constexpr double kMaxSeconds = 3600.0;    // hold, wait, until's limit
    static constexpr int64_t kMaxFrames = 216000;    // an hour at 60 frames a second
    static constexpr double kMaxPixels = 4096.0;     // tap X Y: the largest screen side

    // Parses `text`; `source` names it in messages ("--do", a file name). Returns false and
    // sets `error` on the first bad step (then `steps` holds the steps before it).
    static bool Parse(std::string_view text, std::vector<Step>& steps, std::string& error,
                      std::string_view source = "steps");
    // "hold 0.5", "until OnLevelCompleted 30": a step written back in its canonical form,
    // which parses to the same step.
    static std::string Describe(const Step& step);
};

}  // namespace engine
