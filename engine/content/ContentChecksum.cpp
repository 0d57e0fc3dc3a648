#include "engine/content/ContentChecksum.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;
// Bytes read at a time: whatever a file's size, the checksum holds this much of it.
constexpr std::size_t kBlockBytes = std::size_t(1) << 16;

void Mix(uint64_t& h, const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // As unsigned char, a byte such as 0x80 changes only the low 8 bits; a signed one would
        // extend its sign into the upper 56. The multiplication wraps modulo 2^64.
        h ^= static_cast<unsigned char>(data[i]);
        h *= kPrime;
    }
}

bool Hidden(const std::filesystem::path& name) {
    const std::string s = name.filename().string();
    return !s.empty() && s[0] == '.';
}

// Mixes the file's size and bytes, read in fixed blocks (memory stays the block whatever
// the file's size). False, with `why`, for what is not a regular file or cannot be read whole.
bool MixFile(uint64_t& h, const std::filesystem::path& path, std::vector<char>& block, std::string& why) {
    // Non-blocking, so a FIFO put there cannot hang the open; refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why = "not a regular file (content is files and folders only)";
        return false;
    }
    // The size goes in before the bytes, so it is taken first and the bytes must match it.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    char sizeBytes[8];
    for (int i = 0; i < 8; ++i) sizeBytes[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    Mix(h, sizeBytes, sizeof sizeBytes);
    uint64_t read = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        read += static_cast<uint64_t>(n);
        if (read > size) break;
        Mix(h, block.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (read != size) {
        why = "changed while it was read";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ContentChecksum(const std::filesystem::path& directory, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) return fail(directory.string() + ": not a directory");
    std::vector<std::pair<std::string, std::filesystem::path>> files;  // relative name, path
    std::filesystem::recursive_directory_iterator it(directory, std::filesystem::directory_options::follow_directory_symlink, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (Hidden(it->path())) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        // Anything else that is no regular file (a FIFO, a device, a link to one, a dangling
        // link) is refused when it is read, by name.
        files.emplace_back(std::filesystem::relative(it->path(), directory, ec).generic_string(), it->path());
    }
    if (ec) return fail(directory.string() + ": cannot list the files: " + ec.message());
    std::sort(files.begin(), files.end());

    uint64_t h = kOffset;
    std::vector<char> block(kBlockBytes);
    std::string why;
    for (const auto& [name, path] : files) {
        Mix(h, name.c_str(), name.size() + 1);  // with its 0 byte
        if (!MixFile(h, path, block, why)) return fail(path.string() + ": " + why);
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
}

}  // namespace engine
