#include "engine/platform/StderrCapture.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// What a library writes straight to descriptor 2 or through stdio is kept; afterwards stderr
// is the terminal (or whatever it was) again.
TEST(StderrCapture, KeepsWhatIsWrittenUntilFinishedThenRestoresStderr) {
    FF_SKIP_ON_WEB("emscripten's host file system under node cannot duplicate descriptor 2, so it can be neither captured nor restored (the capture then keeps nothing, as its header says)");
    ::testing::internal::CaptureStderr();  // stands for the terminal the capture must restore
    std::string captured;
    {
        engine::StderrCapture capture;
        std::fprintf(stderr, "ALSA lib conf.c: first\n");
        const char raw[] = "ALSA lib pcm.c: second\n";
        ASSERT_EQ(::write(STDERR_FILENO, raw, sizeof raw - 1), ssize_t(sizeof raw - 1));
        captured = capture.Finish();
        EXPECT_EQ(capture.Finish(), "") << "a second Finish returns nothing";
        std::fprintf(stderr, "after\n");
    }
    EXPECT_EQ(captured, "ALSA lib conf.c: first\nALSA lib pcm.c: second\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "after\n");
}

TEST(StderrCapture, DestructionRestoresStderrWithoutFinish) {
    FF_SKIP_ON_WEB("emscripten's host file system under node cannot duplicate descriptor 2, so it can be neither captured nor restored (the capture then keeps nothing, as its header says)");
    ::testing::internal::CaptureStderr();
    { engine::StderrCapture capture; std::fprintf(stderr, "dropped\n"); }
    std::fprintf(stderr, "kept\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kept\n");
}

}  // namespace
