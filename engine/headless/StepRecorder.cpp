/*
 * Turns the callbacks of a play session into script text, one flushed line at a time. Each script
 * step is built by filling a Step and passing it to StepScript::Describe(), so what is written
 * here is spelled as the parser reads it. The order is Open(), Begin(), the On... callbacks, then
 * Finish(). Two latches cut the output short: failed_ after a write error, which Finish() reports,
 * and stopped_ once a frame number is too large for a script.
 */
#include "engine/headless/StepRecorder.h"

#include "engine/headless/StepScript.h"
#include "engine/platform/EchoText.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

std::unique_ptr<StepRecorder> StepRecorder::Open(const std::filesystem::path& path, std::string* error) {
    const std::string quoted = "'" + EchoText(path.string()) + "'";
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (error) *error = "cannot record into " + quoted + ": it is a directory";
        return nullptr;
    }
    // Opened to append, so a file already there is kept until the session begins; without
    // blocking, so a FIFO (whose open waits for a reader) is refused at once like any other
    // file that is not a regular one.
    const bool existed = std::filesystem::exists(path, ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    struct stat st {};
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        const int why = errno;
        if (fd >= 0) ::close(fd);
        // Opening a FIFO that has no reader fails with ENXIO, while one that has a reader opens
        // and is caught by the S_ISREG test; both get the same message.
        if (error)
            *error = "cannot record into " + quoted + ": " +
                     (fd >= 0 || why == ENXIO ? std::string("not a regular file") : std::string(std::strerror(why)));
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);  // writes wait as for any file from here on
    std::FILE* f = ::fdopen(fd, "a");
    if (!f) {
        if (error) *error = "cannot record into " + quoted + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<StepRecorder> recorder(new StepRecorder(f, path));
    recorder->created_ = !existed;
    return recorder;
}

StepRecorder::StepRecorder(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}

// After Finish() file_ is null and nothing happens here. A recorder destroyed in mid-session
// closes its file and keeps it, because Begin() has set world_.
StepRecorder::~StepRecorder() {
    if (!file_) return;
    std::fclose(file_);
    std::error_code ec;
    if (!world_ && created_) std::filesystem::remove(path_, ec);  // no session began: leave nothing behind
}

void StepRecorder::Line(const std::string& text) {
    if (failed_ || !file_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fputc('\n', file_) == EOF ||
        std::fflush(file_) != 0)
        failed_ = true;
}

// Header steps go first because the parser refuses them after a step that runs frames. One Step is
// reused throughout: Describe() reads just the fields of the current kind, so leftovers from an
// earlier one do not show.
void StepRecorder::Begin(World& world, const RecordingHeader& h) {
    world_ = &world;
    // The session replaces what the file held (appends then start at its new end, 0).
    if (ftruncate(fileno(file_), 0) != 0) failed_ = true;
    Line("# flexfling play recording; replay it with: flexfling sim --script FILE (or shot --script)");
    if (!h.comment.empty()) Line("# " + EchoText(h.comment, 1000));
    Step s;
    s.kind = Step::Kind::Seed;
    s.seed = h.seed;
    Line(StepScript::Describe(s));
    s.kind = Step::Kind::Dt;
    s.seconds = h.dt;
    Line(StepScript::Describe(s));
    for (const auto& [word, value] : h.words) {
        s.kind = Step::Kind::Header;
        s.name = word;
        s.value = value;
        Line(StepScript::Describe(s));
    }
    s.kind = Step::Kind::Content;
    s.name = h.content;
    Line(StepScript::Describe(s));
}

// OnStep() asks this before it updates lastFrame_, so the closing `run-to` still names a frame
// within the limit.
bool StepRecorder::Recording(uint64_t frame) {
    if (stopped_) return false;
    if (frame <= uint64_t(StepScript::kMaxFrames)) return true;
    FlushTimes();
    Line("# the recording stops here: a script names at most " + std::to_string(StepScript::kMaxFrames) + " frames");
    stopped_ = true;
    return false;
}

void StepRecorder::OnPointer(uint64_t frame, const PointerState& state) {
    if (!Recording(frame)) return;
    Step s;
    s.kind = state.held ? Step::Kind::Press : Step::Kind::Release;
    s.frames = int64_t(frame);
    s.at = true;
    s.x = state.position.x;
    s.y = state.position.y;
    Line(StepScript::Describe(s));
}

void StepRecorder::OnStep(uint64_t frame) {
    if (!Recording(frame)) return;
    lastFrame_ = frame;
    if (!world_) return;
    const Screen& screen = world_->Service<Screen>();
    // width_ and height_ start at 0, so the first real size counts as a change and is written.
    if (screen.width() == width_ && screen.height() == height_) return;
    width_ = screen.width();
    height_ = screen.height();
    Step s;
    s.kind = Step::Kind::Screen;
    s.frames = int64_t(frame);
    s.x = float(width_);
    s.y = float(height_);
    Line(StepScript::Describe(s));
}

void StepRecorder::OnDisplayFrame(double seconds, int steps) {
    if (stopped_) return;
    ++displayFrames_;
    char buf[48];
    // One step in 16.7 ms gives " 16.7", two steps in 33.3 ms give " 33.3x2", and a display frame
    // that ran no step ends in "x0".
    std::snprintf(buf, sizeof buf, steps == 1 ? " %.1f" : " %.1fx%d", seconds * 1000.0, steps);
    times_ += buf;
    if (++timesCount_ >= kFramesPerLine) FlushTimes();
}

void StepRecorder::FlushTimes() {
    if (timesCount_ == 0) return;
    Line("# frame times to frame " + std::to_string(lastFrame_) + " (ms):" + times_);
    times_.clear();
    timesCount_ = 0;
}

bool StepRecorder::Finish(std::string* error) {
    if (!file_) return !failed_;
    FlushTimes();
    // `run-to` makes the replay run on past the last input to the session's end. It is left out
    // when no frame ran, since the parser accepts frame numbers from 1.
    if (lastFrame_ > 0) {
        Step s;
        s.kind = Step::Kind::RunTo;
        s.frames = int64_t(lastFrame_);
        Line(StepScript::Describe(s));
    }
    Line("# " + std::to_string(lastFrame_) + " frames in " + std::to_string(displayFrames_) + " display frames");
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) {
        if (error) *error = "the recording '" + EchoText(path_.string()) + "' could not be written whole";
        return false;
    }
    return true;
}

}  // namespace engine
