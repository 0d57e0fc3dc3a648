// Sound clips by name: where their files are and how long they play.
//
// Model: a clip is an Ogg Vorbis file "<directory>/<name>.ogg" (the directory is the
// content's sounds/ folder, set by the program). Names are lower-case letters, digits and
// underscores, so a name from content can never leave the folder. Find() reads a file once,
// on first use, and keeps what its headers say: the sample rate, the channel count and the
// length in seconds. Backends decode the file themselves; the library only knows enough for
// the voice pool to tell when a one-shot has ended, the same in a headless run and in the
// game. A name that is malformed, missing or not Ogg Vorbis is reported once in the log and
// found as null ever after.
//
// Ogg length, as read here: the first page carries the Vorbis identification packet
// (0x01 "vorbis", version, channels, sample rate); the granule position of the last page is
// the number of samples per channel in the stream, so length = granule / rate.
//
// Not here: decoding, streaming, other formats, several directories.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct SoundClip {
    std::string name;
    std::filesystem::path path;
    int sampleRate = 0;
    int channels = 0;
    double seconds = 0.0;  // at pitch 1
};

class SoundLibrary {
public:
    static SoundLibrary& Shared();

    // Forgets what was found in the previous directory.
    void SetDirectory(std::filesystem::path dir);
    const std::filesystem::path& directory() const { return dir_; }

    // The clip, or null (logged once) if it cannot be used.
    const SoundClip* Find(std::string_view name);

    static bool ValidName(std::string_view name);
    // The stream facts of an Ogg Vorbis file's bytes, or nullopt with the reason in `error`.
    static std::optional<SoundClip> ReadOggInfo(std::string_view bytes, std::string* error);

    // Files above this are refused (a damaged or hostile file cannot exhaust memory).
    static constexpr std::size_t kMaxFileBytes = 8u << 20;

private:
    std::filesystem::path dir_;
    std::map<std::string, std::optional<SoundClip>, std::less<>> found_;
};

}  // namespace engine
