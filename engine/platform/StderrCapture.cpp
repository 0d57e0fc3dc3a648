/*
 * Points descriptor 2 at an unnamed file, then restores it and reads the file back. saved_ is the
 * state: it is non-negative only while the redirection holds, so a failed set-up or a second
 * Finish() gives an empty string.
 */
#include "engine/platform/StderrCapture.h"

#include <cstdio>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define FF_STDERR_CAPTURE 1
#endif

namespace engine {

StderrCapture::StderrCapture() {
#ifdef FF_STDERR_CAPTURE
    // Text buffered before the capture goes to the old target, not into the file.
    std::fflush(stderr);
    std::FILE* tmp = std::tmpfile();
    if (!tmp) return;
    file_ = ::dup(::fileno(tmp));
    std::fclose(tmp);  // the duplicate keeps the unnamed file alive
    if (file_ < 0) return;
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(file_);
        saved_ = file_ = -1;
    }
#endif
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
    std::string text;
#ifdef FF_STDERR_CAPTURE
    if (saved_ < 0) return text;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
    constexpr std::size_t kMaxBytes = 64 * 1024;
    // file_ and descriptor 2 shared one offset, which the writes moved forward, hence the rewind.
    if (::lseek(file_, 0, SEEK_SET) == 0) {
        char buffer[4096];
        ssize_t n;
        while (text.size() < kMaxBytes && (n = ::read(file_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxBytes) text.resize(kMaxBytes);
    }
    ::close(file_);
    file_ = -1;
#endif
    return text;
}

}  // namespace engine
