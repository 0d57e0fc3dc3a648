/*
 * Ties a non-blocking flock to a descriptor with one owning object at a time. TryAcquire() fills
 * in a FileLock, moves hand the descriptor on, and Release(), which the destructor and move
 * assignment also run, closes it.
 */
#include "engine/platform/FileLock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

FileLock FileLock::TryAcquire(const std::filesystem::path& path, std::string* error) {
    FileLock lock;
    // Non-blocking: whatever sits at the path (a FIFO) cannot hang the open.
    lock.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (lock.fd_ < 0) {
        if (error) *error = "cannot open the lock file '" + path.string() + "': " + std::strerror(errno);
        return lock;
    }
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may overwrite errno.
        const int why = errno;
        ::close(lock.fd_);
        lock.fd_ = -1;
        lock.state_ = why == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        if (error)
            *error = why == EWOULDBLOCK ? "'" + path.string() + "' is locked by another instance of the game"
                                        : "cannot lock '" + path.string() + "': " + std::strerror(why);
        return lock;
    }
    lock.state_ = State::Held;
    return lock;
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unavailable)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this check a self-move would release the lock it should keep.
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Unavailable);
    }
    return *this;
}

// HeldElsewhere survives a release, and a second call does nothing. The lock file stays on disk:
// unlinking it could let two holders lock different files under the same path.
void FileLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor of the open file releases it
    fd_ = -1;
    if (state_ == State::Held) state_ = State::Unavailable;
}

}  // namespace engine
