/*
 * Reduces a directory tree to one hash in two passes: the first collects file names and paths, the
 * second feeds each name, size and content into a running 64-bit state. Sorting between the passes
 * makes the result independent of the order in which the file system lists entries. A file that
 * cannot be opened or read gives no checksum at all, rather than one of the remaining files.
 */
#include "engine/content/ContentChecksum.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {

namespace {

constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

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
            // Skipping the entry alone would still descend into the folder.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        files.emplace_back(std::filesystem::relative(it->path(), directory, ec).generic_string(), it->path());
    }
    if (ec) return fail(directory.string() + ": cannot list the files: " + ec.message());
    std::sort(files.begin(), files.end());

    uint64_t h = kOffset;
    std::vector<char> buffer(1 << 16);
    for (const auto& [name, path] : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail(path.string() + ": cannot be read");
        Mix(h, name.c_str(), name.size() + 1);  // with its 0 byte
        std::vector<char> bytes;
        while (in) {
            in.read(buffer.data(), std::streamsize(buffer.size()));
            bytes.insert(bytes.end(), buffer.data(), buffer.data() + in.gcount());
        }
        if (in.bad()) return fail(path.string() + ": cannot be read");
        char size[8];
        // Lowest byte first on any machine: a size of 258 gives 2, 1, then six zeros.
        for (int i = 0; i < 8; ++i) size[i] = static_cast<char>((uint64_t(bytes.size()) >> (8 * i)) & 0xff);
        Mix(h, size, sizeof size);
        Mix(h, bytes.data(), bytes.size());
    }
    // Room for 16 digits and the terminating 0.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
}

}  // namespace engine
