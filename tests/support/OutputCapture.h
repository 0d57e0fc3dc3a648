// What a command prints to stdout and stderr while an OutputCapture lives: Finish() ends the
// capture and returns both. On the desktop this is gtest's capture (file descriptors 1 and 2
// redirected to temporary files). Under node on the web, emscripten's host file system cannot
// duplicate descriptors 1 and 2 (dup fails, so gtest could never put them back); there the
// capture points the two streams at temporary files of the host and back again, with
// everything the C library had buffered flushed before each switch.
#pragma once

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#endif

namespace testsupport {

struct CapturedOutput {
    std::string out, err;
};

class OutputCapture {
public:
    OutputCapture() {
#ifdef __EMSCRIPTEN__
        std::fflush(stdout);
        std::fflush(stderr);
        Redirect(1, dir_ / "stdout");
        Redirect(2, dir_ / "stderr");
#else
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
#endif
    }
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;
    ~OutputCapture() {
        if (!finished_) Finish();
    }

    CapturedOutput Finish() {
        finished_ = true;
#ifdef __EMSCRIPTEN__
        std::fflush(stdout);
        std::fflush(stderr);
        Restore(1);
        Restore(2);
        return {Read(dir_ / "stdout"), Read(dir_ / "stderr")};
#else
        std::string out = ::testing::internal::GetCapturedStdout();
        return {out, ::testing::internal::GetCapturedStderr()};
#endif
    }

private:
#ifdef __EMSCRIPTEN__
    // The node-side descriptor of emscripten's stream `fd` (NODERAWFS streams are
    // {fd, nfd, ...}) swapped for a file of the host, and back. EM_ASM, not EM_JS: the code
    // sits at the call, so any number of test files may include this header.
    static void Redirect(int fd, const std::filesystem::path& file) {
        EM_ASM({
            const stream = FS.streams[$0];
            stream.ffSavedNfd = stream.nfd;
            stream.nfd = require('fs').openSync(UTF8ToString($1), 'w');
        }, fd, file.c_str());
    }
    static void Restore(int fd) {
        EM_ASM({
            const stream = FS.streams[$0];
            require('fs').closeSync(stream.nfd);
            stream.nfd = stream.ffSavedNfd;
            delete stream.ffSavedNfd;
        }, fd);
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempDir dir_;
#endif
    bool finished_ = false;
};

}  // namespace testsupport
