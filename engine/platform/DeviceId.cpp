/*
 * Turns a data directory into an id string: the cached value while the directory stays the same,
 * else the stored file, else fresh random digits. Get() passes the current directory to
 * LoadOrCreate(), which reads through Files, checks the text with IsWellFormed() and falls back to
 * MakeId(). Failures to read or store are logged, and the caller still receives an id.
 */
#include "engine/platform/DeviceId.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <random>
#include <system_error>

namespace engine {

namespace {

constexpr std::size_t kDigits = 32;

// Each 32-bit draw gives eight digits, lowest four bits first: 0x1234abcd becomes "dcba4321", and
// four draws fill the id.
std::string MakeId() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    id.reserve(kDigits);
    while (id.size() < kDigits) {
        uint32_t bits = device();
        for (int i = 0; i < 8 && id.size() < kDigits; ++i, bits >>= 4) id.push_back(kHex[bits & 15u]);
    }
    return id;
}

}  // namespace

bool DeviceId::IsWellFormed(std::string_view id) {
    if (id.size() != kDigits) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string DeviceId::LoadOrCreate(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / std::string(kFileName);
    Files::RemoveStaleTemporaries(file);
    Files::ReadFailure failure;
    // A little slack for a trailing newline an editor may add.
    std::optional<std::string> text = Files::Read(file, 64, failure);
    if (!text && failure.kind == Files::ReadFailure::Kind::Unreadable) {
        // Not proven damaged (EIO, permission denied): the installation's id may well be in
        // it, so it stays, and this run uses an id of its own that is not stored.
        Log::Warn("device id file '" + file.string() + "' cannot be read now (" + failure.reason +
                  "); it is kept, and this run uses an id of its own");
        return MakeId();
    }
    // Only a missing file skips this block and its warning; an unreadable one has already returned
    // above.
    if (text || failure.kind != Files::ReadFailure::Kind::Missing) {
        std::string error = failure.reason;
        if (text) {
            std::string id = *text;
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
            if (IsWellFormed(id)) return id;
            error = "expected " + std::to_string(kDigits) + " hex digits";
        }
        Log::Warn("device id file '" + file.string() + "' is damaged (" + error + "); replacing it with a new id");
    }
    std::string id = MakeId();
    std::error_code ec;
    // The result in `ec` is not checked, because a directory that could not be made shows up as a
    // failed write below.
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!Files::WriteAtomic(file, id + "\n", &error))
        Log::Warn("device id not stored, a new one will be made next launch: " + error);
    return id;
}

std::string DeviceId::Get() {
    static std::filesystem::path cachedFor;
    static std::string cached;
    const std::filesystem::path dir = DataDirectory::Get();
    // A load gives 32 digits on every path, so an empty cache means nothing was loaded yet.
    // Caching also keeps an id that could not be stored the same from call to call.
    if (cached.empty() || dir != cachedFor) {
        cached = LoadOrCreate(dir);
        cachedFor = dir;
    }
    return cached;
}

}  // namespace engine
