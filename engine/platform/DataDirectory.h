// The per-user data directory: where the save file, the device id and logs live.
//
// Model: one process-wide directory. The app sets it at start-up (from `--data`, or from the
// platform's per-user path that SDL reports); code that runs without the app (tests, tools)
// gets a fallback of $XDG_DATA_HOME/flexfling, else ~/.local/share/flexfling, else
// ./flexfling-data. The directory is created on first use by Ensure(), not by Set().
// Use PathOf("deviceId.txt") for a file inside it.
//
// Not here: reading and writing files (Files.h), SDL itself (the engine core does not link it).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DataDirectory {
public:
    // The current directory: the one Set() chose, else the fallback.
    static std::filesystem::path Get();
    // Chooses the directory; an empty path returns to the fallback.
    static void Set(std::filesystem::path dir);
    // The directory used when none was set (reads the environment each call).
    static std::filesystem::path Fallback();
    // `name` inside the current directory.
    static std::filesystem::path PathOf(std::string_view name) { return Get() / std::string(name); }
    // Creates the current directory (and its parents) if needed. On failure returns false and
    // describes the problem in `error` when given.
    static bool Ensure(std::string* error = nullptr);
};

}  // namespace engine
