// The step language that scripts a headless run (`flexfling sim --do "..."`, scenario tests,
// and the recordings of `flexfling play --record` that sim and shot replay).
//
// Model: a script is a list of steps separated by ';' or new lines; blank steps are skipped
// and '#' starts a comment that runs to the end of the line. Each step is a word and its
// arguments, separated by spaces. The words are a table (StepScript.cpp; Words() lists it):
// each with its arguments ("SECONDS", "FRAME [X Y]": a bracketed group is given whole or not
// at all, "NAME..." takes the rest of the step), a line saying what it does, and the parser
// of its arguments, so the usage in messages and in help comes from the same entry as the
// parse. There are three groups:
//   - steps that drive the run: hold, throw, wait, tap, click, frames, until;
//   - steps at a frame, as a recording writes them (press, release, screen, run-to): FRAME is
//     the 1-based number of an engine frame of the run (the trace's "frame"); each runs frames
//     until FRAME - 1 have run, then acts, so frame FRAME is the first to see it. Their frames
//     never decrease along the script, and a frame already run when the step is reached fails
//     the step;
//   - header steps, which describe the run rather than drive it: each comes at most once and
//     before any step that runs frames, the command that reads the script applies them
//     before the scene loads (HeaderOf), and the runner skips them. The engine's are seed,
//     dt and content (the checksum of the content recorded with, ContentChecksum.h); the
//     program adds its own with AddHeader (the game's saved record, say), each with the
//     parser of its value, and reads them back from ScriptHeader::words.
// Seconds are non-negative decimal numbers ("0.5", "2", "1e-1") up to kMaxSeconds (an hour
// of game time); frame counts (frames N, FRAME) are whole numbers up to kMaxFrames; X and Y
// are at most kMaxPixels; a seed is any 64-bit whole number. Larger values are refused: a run
// must end.
// Parsing checks everything before a run starts; a bad step is reported as
// "<source>:<line>:<column>: step <n> '<text>': <what is wrong>", where the step's text and
// any piece of it quoted are clipped and have control bytes escaped (EchoText.h).
// Describe() writes a step back in its canonical form, which parses to the same step.
//
// Not here: running the steps (HeadlessRunner.h), help text (the program formats Words()).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Step {
    enum class Kind { Hold, Throw, Wait, Tap, Frames, Until, Click, Press, Release, Screen, RunTo, Seed, Dt, Content, Header };
    Kind kind = Kind::Wait;
    double seconds = 0.0;  // hold, wait, until (its limit), dt
    float fraction = 0.0f;  // throw
    int64_t frames = 0;  // frames; the FRAME of press, release, screen, run-to
    std::string event;  // until
    bool at = false;    // tap, press, release: at (x, y) rather than wherever the pointer is
    float x = 0.0f, y = 0.0f;  // tap, press, release: screen pixels; screen: width and height
    std::string name;   // click: the button's object name; content: the checksum; a program's header step: its word
    std::string value;  // a program's header step: its arguments as its parser wrote them back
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
    std::optional<std::string> content;
    // The program's header steps given: word -> value (as its parser wrote it back).
    std::map<std::string, std::string, std::less<>> words;
};

// One word of the language.
struct StepWord {
    enum class Group { Drive, AtFrame, Header };
    std::string word;       // "hold"
    std::string arguments;  // "SECONDS"; "" for none; "FRAME [X Y]"; "NAME..."
    std::string usage;      // what the step does, one sentence for help
    Group group = Group::Drive;
    // Reads the arguments, whose count already fits `arguments`, into `step`; returns what is
    // wrong, or empty. A program's header word sets `step.value` to the canonical text of
    // its arguments (Describe writes "<word> <value>").
    std::function<std::string(const std::vector<std::string_view>& arguments, Step& step)> parse;
};

class StepScript {
public:
    static constexpr double kDefaultUntilSeconds = 30.0;
    static constexpr double kMaxSeconds = 3600.0;    // hold, wait, until's limit
    static constexpr int64_t kMaxFrames = 216000;    // an hour at 60 frames a second
    static constexpr double kMaxPixels = 4096.0;     // tap X Y: the largest screen side
    static constexpr double kMinDt = 0.001, kMaxDt = 0.1;  // dt S

    // The engine's words.
    StepScript();
    // Adds a header step of the program's (its group is Header whatever `word` says).
    // Throws std::logic_error when the word is taken, has no parser, or is not a word of
    // lowercase letters, digits and '-'.
    void AddHeader(StepWord word);
    // Every word: the engine's in their table order, then the program's in the order added.
    const std::vector<StepWord>& Words() const { return words_; }

    // Parses `text`; `source` names it in messages ("--do", a file name). Returns false and
    // sets `error` on the first bad step (then `steps` holds the steps before it).
    bool Parse(std::string_view text, std::vector<Step>& steps, std::string& error,
               std::string_view source = "steps") const;
    // "hold 0.5", "until OnLevelCompleted 30": a step written back in its canonical form,
    // which parses to the same step.
    static std::string Describe(const Step& step);
    static ScriptHeader HeaderOf(const std::vector<Step>& steps);

    // Helpers for a program's header parsers: why `token` is not a whole number from `least`
    // to `most` (`what` names it in the message), or empty.
    static std::string ReadWhole(std::string_view token, int64_t& out, int64_t least, int64_t most, const char* what);

private:
    const StepWord* Find(std::string_view word) const;
    std::vector<StepWord> words_;
};

}  // namespace engine
