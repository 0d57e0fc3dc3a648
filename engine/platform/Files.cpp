#include "engine/platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

Files::FaultHook& InstalledHook() {
    static Files::FaultHook hook;
    return hook;
}

std::function<void()>& ChangedHook() {
    static std::function<void()> hook;
    return hook;
}
void Changed() {
    if (ChangedHook()) ChangedHook()();
}

// Runs the test hook before `op`: 0 lets it run; otherwise errno is set to the injected error.
int Inject(Files::Operation op) {
    if (!InstalledHook()) return 0;
    const int fault = InstalledHook()(op);
    if (fault > 0) errno = fault;
    return fault;
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string Errno() { return std::strerror(errno); }

std::string TemporaryPrefix(const std::filesystem::path& target) { return "." + target.filename().string() + ".tmp."; }

// Twelve random characters: a name no earlier process (whatever its pid) can have left and no
// other writer is likely to draw; a taken one is simply drawn again.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{[] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }()};
    std::string out(12, ' ');
    for (char& c : out) c = kAlphabet[generator() % (sizeof kAlphabet - 1)];
    return out;
}

// Creates, opens and locks a fresh temporary file next to `target`; -1 with errno on failure.
// The lock tells RemoveStaleTemporaries that a live writer holds the file. If a cleaner
// removed the file between its creation and the lock (it has no link any more), another name
// is drawn.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temp) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = target.parent_path() / (TemporaryPrefix(target) + RandomSuffix());
        int fd = Inject(Files::Operation::CreateTemporary) > 0
                     ? -1
                     : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        struct stat st {};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!locked && errno == EWOULDBLOCK) {
            // A cleaner is looking at it this very moment and will remove it.
            ::close(fd);
            continue;
        }
        // Without flock (some file systems) the file stays unlocked; cleaners then leave it.
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view data, std::string& why) {
    std::size_t done = 0;
    while (done < data.size()) {
        std::size_t chunk = data.size() - done;
        const int fault = Inject(Files::Operation::Write);
        if (fault > 0) {
            why = Errno();
            return false;
        }
        if (fault == Files::kShortWrite) chunk = std::max<std::size_t>(1, chunk / 2);
        ssize_t n = ::write(fd, data.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Errno();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    // Makes the rename itself durable. Best effort: some file systems refuse it.
    if (Inject(Files::Operation::FlushDirectory) > 0) return;
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool Files::WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
    if (path.filename().empty()) return Fail(error, "cannot write " + Quoted(path) + ": not a file name");
    std::filesystem::path temp;
    int fd = CreateTemporary(path, temp);
    if (fd < 0) return Fail(error, "cannot write " + Quoted(path) + ": cannot create a temporary file: " + Errno());

    std::string why;
    bool ok = WriteAll(fd, data, why);
    if (ok && (Inject(Operation::Flush) > 0 || ::fsync(fd) != 0)) {
        why = "flush failed: " + Errno();
        ok = false;
    }
    // Renamed while still open and locked, so no cleaner can take it before it is in place.
    if (ok && (Inject(Operation::Rename) > 0 || ::rename(temp.c_str(), path.c_str()) != 0)) {
        why = "rename failed: " + Errno();
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    // Closing cannot lose data any more: fsync has succeeded.
    ::close(fd);
    if (!ok) return Fail(error, "cannot write " + Quoted(path) + ": " + why);
    SyncDirectory(path.parent_path());
    Changed();
    return true;
}

int Files::RemoveStaleTemporaries(const std::filesystem::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    int removed = 0;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path candidate = it->path();
        if (!candidate.filename().string().starts_with(prefix)) continue;
        std::error_code statError;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(candidate, statError))) continue;
        int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        // A live writer holds its lock until the rename; without flock nothing is removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(candidate.c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

std::optional<std::string> Files::Read(const std::filesystem::path& path, std::size_t maxBytes, ReadFailure& failure) {
    auto fail = [&](ReadFailure::Kind kind, std::string reason) -> std::optional<std::string> {
        failure = {kind, std::move(reason)};
        return std::nullopt;
    };
    // Non-blocking, so a FIFO without a writer cannot hang the open; regular files ignore it.
    int fd = Inject(Operation::OpenToRead) > 0 ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A loop of symbolic links leads to no file, now or later: no file can be there.
        if (errno == ELOOP) return fail(ReadFailure::Kind::NotAFile, "a loop of symbolic links, not a file");
        return fail(errno == ENOENT ? ReadFailure::Kind::Missing : ReadFailure::Kind::Unreadable, Errno());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadFailure::Kind::NotAFile, "not a regular file");
    }
    std::string out;
    out.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[16384];
    for (;;) {
        ssize_t n = Inject(Operation::ReadSome) > 0 ? -1 : ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string why = Errno();
            ::close(fd);
            return fail(ReadFailure::Kind::Unreadable, why);
        }
        if (n == 0) break;
        // The size is checked while reading, not from stat alone: the file may grow meanwhile.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return fail(ReadFailure::Kind::TooLarge, "larger than the limit of " + std::to_string(maxBytes) + " bytes");
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> Files::Read(const std::filesystem::path& path, std::size_t maxBytes, std::string* error) {
    ReadFailure failure;
    std::optional<std::string> text = Read(path, maxBytes, failure);
    if (!text) Fail(error, "cannot read " + Quoted(path) + ": " + failure.reason);
    return text;
}

bool Files::Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool Files::Delete(const std::filesystem::path& path, std::string* error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        Changed();
        return true;
    }
    return Fail(error, "cannot delete " + Quoted(path) + ": " + Errno());
}

std::filesystem::path Files::MoveAside(const std::filesystem::path& path, std::string_view tag, std::string* error) {
    const std::string base = path.string() + "." + std::string(tag);
    std::filesystem::path target = base;
    for (int n = 2; Exists(target); ++n) {
        if (n > 1000) {
            Fail(error, "cannot move " + Quoted(path) + " aside: too many earlier copies");
            return {};
        }
        target = base + "-" + std::to_string(n);
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        Fail(error, "cannot move " + Quoted(path) + " aside: " + Errno());
        return {};
    }
    Changed();
    return target;
}

void Files::SetFaultHookForTesting(FaultHook hook) { InstalledHook() = std::move(hook); }

void Files::SetChangedHook(std::function<void()> hook) { ChangedHook() = std::move(hook); }

}  // namespace engine
