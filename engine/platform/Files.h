// Small file helpers with the guarantees the save file and the device id rely on.
//
// Model: WriteAtomic replaces a file as a whole: the bytes go to a temporary file in the same
// directory, which is flushed to the disk (fsync) and then renamed over the target, so a
// reader (or the next launch after a crash or power loss) sees either the old file or the new
// one, never a torn mix. The temporary file is ".<name>.tmp.<random>", created exclusively
// (another name is drawn if one is taken, as mkstemp does) and locked (flock) by its writer
// until the rename; a process killed in between leaves it behind, and
// RemoveStaleTemporaries, called at start-up by the owners of such files, removes every one
// no live writer holds. Read refuses files above a size cap, so a damaged or hostile file
// cannot make the game allocate without bound. Every failure returns false / nullopt and,
// when asked, a message naming the file and the reason; nothing throws.
//
// Not here: directories' policy (DataDirectory.h), formats, Windows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Files {
public:
    // Replaces `path` with `data`. The parent directory must exist. On failure the old file
    // (if any) is untouched and no temporary file is left behind.
    static bool WriteAtomic(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr);
    // Removes the temporary files earlier WriteAtomic calls of `path` left behind (their
    // process was killed before the rename); one a live writer still holds stays. Returns how
    // many were removed. Best effort: a directory that cannot be listed removes nothing.
    static int RemoveStaleTemporaries(const std::filesystem::path& path);
    // Why a Read failed: what went wrong, and the reason in words without the path
    // ("larger than the limit of 99 bytes"), so a caller can word its own message.
    struct ReadFailure {
        enum class Kind { Missing, NotAFile, TooLarge, Unreadable };
        Kind kind = Kind::Unreadable;
        std::string reason;
    };
    // The whole file, or nullopt if it is missing, unreadable, not a regular file (a FIFO or a
    // device is refused without blocking; a loop of symbolic links counts as one: it will
    // never lead to a file) or larger than `maxBytes`. `error` gets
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

    // Tests only: fault injection. The operations of WriteAtomic, in their order (Write once
    // per write call), and of Read (OpenToRead, then ReadSome once per read call). The hook
    // runs before each one and returns 0 to let it run, an errno value to make it fail with
    // that error, or kShortWrite (Write only) to write half of what is asked, as a full pipe
    // or a signal can; a test may end the process inside the hook to stand for a kill at that
    // point. An empty hook turns injection off.
    enum class Operation { CreateTemporary, Write, Flush, Rename, FlushDirectory, OpenToRead, ReadSome };
    static constexpr int kShortWrite = -1;
    using FaultHook = std::function<int(Operation)>;
    static void SetFaultHookForTesting(FaultHook hook);

    // Where the files live in memory until a layer above them is told to keep them (the web
    // build's IndexedDB file system), that layer is told after every change the game relies
    // on keeping: a WriteAtomic, Delete or MoveAside that succeeded calls this hook. One hook
    // for the process, as the file system is the process's; empty (nothing to do) on the
    // desktop, where WriteAtomic's fsync is what keeps a file.
    static void SetChangedHook(std::function<void()> hook);
};

}  // namespace engine
