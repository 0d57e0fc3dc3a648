// Keeps what a library prints to the process's standard error while a call runs.
//
// Model: construction points file descriptor 2 at an anonymous temporary file; Finish() (or
// destruction) points it back at what it was and returns the captured text. Meant for a short
// probe on the main thread whose library talks to stderr itself (ALSA's configuration
// errors while SDL looks for a sound device): the caller decides what of it a user sees.
// Lines other threads write meanwhile are captured too. Where descriptors cannot be
// redirected (no POSIX, or the temporary file cannot be made) nothing is captured and output
// goes where it always went.
//
// Not here: capturing stdout, or anything written through a std::FILE buffer that is not
// flushed before Finish().
#pragma once

#include <string>

namespace engine {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores stderr and returns what was written to it since construction (at most 64 KiB).
    // Later calls return "".
    std::string Finish();

private:
    int saved_ = -1;
    int file_ = -1;
};

}  // namespace engine
