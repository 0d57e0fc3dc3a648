// Small file helpers with the guarantees the save file and the device id rely on.
//
// Model: WriteAtomic replaces a file as a whole: the bytes go to a temporary file in the same
// directory, which is flushed to the disk (fsync) and then renamed over the target, so a
// reader (or the next launch after a crash or power loss) sees either the old file or the new
// one, never a torn mix. Read refuses files above a size cap, so a damaged or hostile file
// cannot make the game allocate without bound. Every failure returns false / nullopt and,
// when asked, a message naming the file and the reason; nothing throws.
//
// Not here: directories' policy (DataDirectory.h), formats, Windows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    // Replaces `path` with `data`. The parent directory must exist. On failure the old file
    // (if any) is untouched and no temporary file is left behind.
    static bool WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);
    // Why a Read failed: what went wrong, and the reason in words without the path
    // ("larger than the limit of 99 bytes"), so a caller can word its own message.
    struct ReadFailure {
        enum class Kind { Missing, NotAFile, TooLarge, Unreadable };
        Kind kind = Kind::Unreadable;
        std::string reason;
    };
    // The whole file, or nullopt if it is missing, unreadable, not a regular file (a FIFO or a
    // device is refused without blocking) or larger than `maxBytes`. `error` gets
    // "cannot read '<path>': <reason>".
    static std::optional<std::string> Read(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string* error = nullptr);
    static std::optional<std::string> Read(const std::filesystem::path& path, std::size_t maxBytes,
                                           ReadFailure& failure);
    static bool Exists(const std::filesystem::path& path);
    // Removes the file. A file that is already absent counts as success.
    static bool Delete(const std::filesystem::path& path, std::string* error = nullptr);
    // Renames a file that could not be used to "<name>.<tag>" (adding "-2", "-3"... if that
    // exists) so it can be inspected later while a fresh one takes its place. Returns the new
    // path, or an empty path on failure.
    static std::filesystem::path MoveAside(const std::filesystem::path& path, std::string_view tag = "damaged",
                                           std::string* error = nullptr);

    // Tests only: the next WriteAtomic calls fail with an I/O error after writing this many
    // bytes of the temporary file, as a full disk or a crash would. nullopt turns it off.
    static void FailWritesAfterForTesting(std::optional<std::size_t> bytes);
};

}  // namespace engine
