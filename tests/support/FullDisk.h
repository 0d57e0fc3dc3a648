// A full disk for the tests of what is written as the game goes: while a FullDisk lives, no
// regular file of this process can grow (RLIMIT_FSIZE 0; SIGXFSZ ignored, so a write fails
// with EFBIG instead of ending the process), as when the disk has no room. Pipes and
// terminals are not affected, so the test's own output still appears.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testsupport {

class FullDisk {
public:
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace testsupport
