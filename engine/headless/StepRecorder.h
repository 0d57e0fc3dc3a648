// Writes a session of the fixed-step loop as a step script that the headless runner replays
// (`flexfling play --record FILE`, then `flexfling sim --script FILE`).
//
// Model: the recorder observes a FixedStepLoop (StepObserver). Open() opens the file before
// the session starts, so a bad path is reported before any window opens; a file already there
// is replaced only once the session begins, and one Open() created is removed again if none
// does (the window could not open). Begin() names the world whose screen it watches and writes the header steps (seed, dt,
// the program's own header words, content) and a comment naming what the file is. During the session every delivered pointer change becomes
// `press FRAME X Y` or `release FRAME X Y`, every change of the screen size (and the first)
// `screen FRAME W H`, and the display frames' lengths are kept as comment lines
// ("# frame times ...": milliseconds, "x2" where a display frame ran two steps), one line
// per kFramesPerLine display frames. Finish() writes `run-to` the last frame that ran and a
// summary comment, and closes the file.
// The file is written as the session goes, each line flushed when it is complete: a session
// that crashes keeps every input up to the crash, and what it left is a valid script that
// replays up to its last input. (Writing it once at exit, atomically, would lose the whole
// session in the crash a bug report is about.) It is not synced to disk: losing the end of a
// recording to a power cut is acceptable. A failed write is remembered, later writes are
// skipped, and Finish() reports it.
// Frames past StepScript::kMaxFrames (an hour of play at 60 steps a second) are beyond what a
// script may name: the recorder notes where it stopped and writes nothing more.
//
// Not here: the loop and the content checksum (FixedStepLoop.h, ContentChecksum.h).
#pragma once

#include "engine/runtime/FixedStepLoop.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class World;

struct RecordingHeader {
    uint64_t seed = 1;
    double dt = 1.0 / 60.0;
    // The program's header steps (StepScript::AddHeader), written as "WORD VALUE" in this order
    // after dt; each VALUE as the word's parser writes it back.
    std::vector<std::pair<std::string, std::string>> words;
    std::string content;   // ContentChecksum
    std::string comment;   // a line about the session (the saved record, the content folder)
};

class StepRecorder : public StepObserver {
public:
    static constexpr int kFramesPerLine = 30;

    // A recorder writing into `path`, or null with `error` saying why it cannot be written
    // (the path is quoted, clipped and escaped).
    static std::unique_ptr<StepRecorder> Open(const std::filesystem::path& path, std::string* error);
    ~StepRecorder() override;

    // Before the first step: `world` (whose Screen it watches) must outlive the recording.
    void Begin(World& world, const RecordingHeader& header);
    void OnPointer(uint64_t frame, const PointerState& state) override;
    void OnStep(uint64_t frame) override;
    void OnDisplayFrame(double seconds, int steps) override;
    // Ends the script and closes the file; false with `error` if any write failed.
    bool Finish(std::string* error);

    uint64_t lastFrame() const { return lastFrame_; }

private:
    StepRecorder(std::FILE* file, std::filesystem::path path);
    void Line(const std::string& text);
    void FlushTimes();
    bool Recording(uint64_t frame);

    std::FILE* file_;
    std::filesystem::path path_;
    World* world_ = nullptr;
    bool created_ = false;  // Open() made the file: removed again if no session begins
    bool failed_ = false;
    bool stopped_ = false;
    uint64_t lastFrame_ = 0;
    int width_ = 0, height_ = 0;
    std::string times_;        // the frame times not written yet
    int timesCount_ = 0;
    uint64_t displayFrames_ = 0;
};

}  // namespace engine
