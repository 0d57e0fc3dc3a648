// An advisory lock on a file, held while the object lives: one holder per file on a machine,
// so that two processes never write the same files (the save file, the event queue).
//
// Model: flock(LOCK_EX | LOCK_NB) on a small lock file, created if missing (its bytes are
// never read). TryAcquire never waits: it says whether the lock is held here, held by another
// open of the file (another process, or another FileLock of this one), or could not be taken
// at all (the folder cannot be written). The lock goes with the object or with the process,
// however it ends (a kill included), so a crash never leaves a stale lock behind; a forked
// child shares its parent's. Movable, not copyable.
//
// Not here: waiting for a lock, file systems that ignore flock (some network mounts).
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class FileLock {
public:
    enum class State { Held, HeldElsewhere, Unavailable };

    // Takes the lock on `path`. When it is not Held, `error` names the file and the reason.
    static FileLock TryAcquire(const std::filesystem::path& path, std::string* error = nullptr);

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Gives the lock up now (nothing if not held).
    void Release();

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace engine
