/*
 * Keeps one process-wide path and resolves it again at each call: the chosen path if it is not
 * empty, otherwise one built from the environment.
 */
#include "engine/platform/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {
// Built on first use, so static initialisers in other files can already call Get() or Set().
std::filesystem::path& Chosen() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

std::filesystem::path DataDirectory::Get() {
    return Chosen().empty() ? Fallback() : Chosen();
}

void DataDirectory::Set(std::filesystem::path dir) { Chosen() = std::move(dir); }

std::filesystem::path DataDirectory::Fallback() {
    // XDG says relative values are to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::filesystem::path(xdg) / "flexfling";
    // Also reached when XDG_DATA_HOME is relative, such as "data".
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "flexfling";
    return std::filesystem::path("flexfling-data");
}

bool DataDirectory::Ensure(std::string* error) {
    const std::filesystem::path dir = Get();
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    // Resets ec, so a "not found" error from the check above does not count as a failure.
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        if (error) *error = "cannot create data directory '" + dir.string() + "': " + (ec ? ec.message() : "not a directory");
        return false;
    }
    return true;
}

}  // namespace engine
