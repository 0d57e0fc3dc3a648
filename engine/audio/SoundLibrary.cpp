/*
 * Turns a clip name into cached facts about its Ogg Vorbis file. Find checks the name, reads the
 * file and passes the bytes to ReadOggInfo, which takes the format from the first page and the
 * length from the last. Failures are cached like successes, so a bad name costs one read and one
 * warning until the directory changes.
 */
#include "engine/audio/SoundLibrary.h"

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

#include <cstring>

namespace engine {

namespace {

constexpr std::string_view kCapture = "OggS";
constexpr std::size_t kPageHeader = 27;  // up to and including the segment count

// Reads n bytes, lowest first, from the highest down: 44 AC 00 00 gives 0xAC44, or 44100. The
// caller must have checked that at + n lies within the bytes.
uint64_t ReadLe(std::string_view bytes, std::size_t at, int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

}  // namespace

SoundLibrary& SoundLibrary::Shared() {
    static SoundLibrary library;
    return library;
}

void SoundLibrary::SetDirectory(std::filesystem::path dir) {
    if (dir == dir_) return;
    dir_ = std::move(dir);
    // Clearing the cache invalidates every SoundClip pointer that Find has returned.
    found_.clear();
}

bool SoundLibrary::ValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::optional<SoundClip> SoundLibrary::ReadOggInfo(std::string_view bytes, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<SoundClip> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < kPageHeader || bytes.substr(0, 4) != kCapture) return fail("not an Ogg file");
    const std::size_t segments = static_cast<uint8_t>(bytes[26]);
    // The segment table, one byte per segment, sits between the fixed header and the packet: with
    // 1 segment the packet starts at byte 28.
    const std::size_t packet = kPageHeader + segments;
    // 0x01 "vorbis", version (4), channels (1), sample rate (4).
    if (bytes.size() < packet + 16 || bytes[packet] != 1 || bytes.substr(packet + 1, 6) != "vorbis")
        return fail("not an Ogg Vorbis stream");
    SoundClip clip;
    clip.channels = static_cast<uint8_t>(bytes[packet + 11]);
    clip.sampleRate = static_cast<int>(ReadLe(bytes, packet + 12, 4));
    if (clip.channels < 1 || clip.sampleRate < 1000 || clip.sampleRate > 192000)
        return fail("the Vorbis header has an impossible channel count or sample rate");
    // The last page: the last capture pattern with a whole page header behind it.
    std::size_t last = bytes.rfind(kCapture);
    // A pattern too near the end for a full header is passed over for an earlier one. Zero is
    // tested first because last - 1 would wrap around.
    while (last != std::string_view::npos && last + kPageHeader > bytes.size())
        last = last == 0 ? std::string_view::npos : bytes.rfind(kCapture, last - 1);
    if (last == std::string_view::npos) return fail("the stream has no complete last page");
    const uint64_t granule = ReadLe(bytes, last + 6, 8);
    // All bits set is Ogg's mark for a page on which no packet ends.
    if (granule == ~uint64_t{0} || granule == 0) return fail("the last page carries no sample position");
    // 88200 samples at 44100 per second make 2 seconds.
    clip.seconds = static_cast<double>(granule) / clip.sampleRate;
    return clip;
}

const SoundClip* SoundLibrary::Find(std::string_view name) {
    auto it = found_.find(name);
    if (it == found_.end()) {
        std::optional<SoundClip> clip;
        std::string why;
        std::filesystem::path path = dir_ / (std::string(name) + ".ogg");
        // The name is checked before any file is opened; for a bad one the path serves only the
        // warning.
        if (!ValidName(name)) {
            why = "a sound name is lower-case letters, digits and underscores";
        } else if (std::optional<std::string> bytes = Files::Read(path, kMaxFileBytes, &why)) {
            clip = ReadOggInfo(*bytes, &why);
            if (clip) {
                clip->name = std::string(name);
                clip->path = path;
            }
        }
        if (!clip) Log::Warn("sound '" + std::string(name) + "' (" + path.string() + "): " + why);
        // Map nodes do not move, so returned pointers survive later insertions.
        it = found_.emplace(std::string(name), std::move(clip)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace engine
