// A random identifier for this installation, standing in for a device identifier.
//
// Model: 32 lowercase hex digits (128 random bits from the operating system), made once and
// stored in the file "deviceId" of the data directory; later launches read it back. A file
// that is missing is created; one that is damaged (wrong length, other characters, not a
// regular file, too large) is replaced with a fresh id and a warning in the log, never a
// crash. One that cannot be read for a moment (EIO, permission denied) is kept, with a
// warning: the run uses an id of its own, not stored, and the next launch reads the file
// again. If the file cannot be written the id still works for this run and a new one is
// made next launch.
// The seeded game generator (Random.h) is not used, so seeding a run never changes the id.
//
// Not here: hardware identifiers, advertising ids.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DeviceId {
public:
    static constexpr std::string_view kFileName = "deviceId";

    // The id of the current data directory (DataDirectory::Get()), read or made on first call
    // and remembered while that directory stays current.
    static std::string Get();
    // Reads or makes the id stored in `dir` (created if needed).
    static std::string LoadOrCreate(const std::filesystem::path& dir);
    static bool IsWellFormed(std::string_view id);
};

}  // namespace engine
