#include "engine/platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

std::optional<std::size_t>& WriteFault() {
    static std::optional<std::size_t> bytes;
    return bytes;
}

bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string Errno() { return std::strerror(errno); }

// A name no other writer in this process or another one will pick.
std::filesystem::path TemporaryFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    std::string name = "." + target.filename().string() + ".tmp." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1));
    return target.parent_path() / name;
}

bool WriteAll(int fd, std::string_view data, std::string& why) {
    std::size_t limit = data.size();
    const bool faulty = WriteFault().has_value();
    if (faulty && *WriteFault() < limit) limit = *WriteFault();
    std::size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, data.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = Errno();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (faulty && limit < data.size()) {
        why = "simulated write failure after " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    // Makes the rename itself durable. Best effort: some file systems refuse it.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool Files::WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error) {
    if (path.filename().empty()) return Fail(error, "cannot write " + Quoted(path) + ": not a file name");
    const std::filesystem::path temp = TemporaryFor(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "cannot write " + Quoted(path) + ": cannot create a temporary file: " + Errno());

    std::string why;
    bool ok = WriteAll(fd, data, why);
    if (ok && ::fsync(fd) != 0) {
        why = "flush failed: " + Errno();
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = "close failed: " + Errno();
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = "rename failed: " + Errno();
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return Fail(error, "cannot write " + Quoted(path) + ": " + why);
    }
    SyncDirectory(path.parent_path());
    return true;
}

std::optional<std::string> Files::Read(const std::filesystem::path& path, std::size_t maxBytes, ReadFailure& failure) {
    auto fail = [&](ReadFailure::Kind kind, std::string reason) -> std::optional<std::string> {
        failure = {kind, std::move(reason)};
        return std::nullopt;
    };
    // Non-blocking, so a FIFO without a writer cannot hang the open; regular files ignore it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno == ENOENT ? ReadFailure::Kind::Missing : ReadFailure::Kind::Unreadable, Errno());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReadFailure::Kind::NotAFile, "not a regular file");
    }
    std::string out;
    out.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), maxBytes));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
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
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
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
    return target;
}

void Files::FailWritesAfterForTesting(std::optional<std::size_t> bytes) { WriteFault() = bytes; }

}  // namespace engine
