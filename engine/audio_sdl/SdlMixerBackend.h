// The audio backend of the game's window: SDL2_mixer on the platform's audio device.
//
// Model: Open() opens the device (44.1 kHz, 16-bit stereo, 1024-frame buffers, one mixer
// channel per AudioSystem voice). Clips are decoded by the mixer on first use and kept; a
// voice at a pitch other than 1 plays a resampled copy (linear interpolation, made once
// per clip and pitch on the main thread and kept, at most kPitchedCopies of them: the mixer
// has no rate control of its own). Music streams from its file. Volume fades of the music
// run in Update() on the main thread; voice fades use the mixer's own fade-out.
// The mixer thread reads only what SDL_mixer hands it, so nothing here is shared with it
// except the count of mixed frames (framesMixed, for tests and benchmarks).
//
// Not here: the voice pool (AudioSystem), device changes while running, recording.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class SdlMixerBackend : public AudioBackend {
public:
    static constexpr int kRate = 44100;
    static constexpr int kBufferFrames = 1024;
    static constexpr std::size_t kPitchedCopies = 64;

    // Null with the reason in `error` when there is no audio device.
    static std::unique_ptr<SdlMixerBackend> Open(std::string* error);
    ~SdlMixerBackend() override;

    void StartVoice(int voice, const SoundClip& clip, float volume, float pitch, bool loop) override;
    void SetVoiceVolume(int voice, float volume) override;
    void StopVoice(int voice, float fadeSeconds) override;
    void PlayMusic(const SoundClip* clip, float volume, float fadeSeconds) override;
    void SetMusicVolume(float volume, float fadeSeconds) override;
    void SetPaused(bool paused) override;
    void Update(float realSeconds) override;

    // Sample frames the mixer has produced since Open (read on any thread).
    uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }
    std::size_t cachedChunks() const { return chunks_.size() + pitched_.size(); }

private:
    SdlMixerBackend() = default;
    Mix_Chunk* Chunk(const SoundClip& clip);
    Mix_Chunk* Pitched(const SoundClip& clip, Mix_Chunk* base, float pitch);
    bool InUse(const Mix_Chunk* chunk) const;
    static void CountMixed(void* self, uint8_t* stream, int bytes);

    struct Owned {
        Mix_Chunk* chunk = nullptr;
        std::vector<uint8_t> samples;  // a pitched copy's own buffer (the chunk points into it)
    };
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::pair<std::string, int>, Owned> pitched_;  // (clip, pitch × 100)
    Mix_Music* music_ = nullptr;
    std::string musicName_;
    float musicVolume_ = 1.0f, musicTarget_ = 1.0f, musicRate_ = 0.0f;  // rate: volume per second
    int frameBytes_ = 4;
    std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace engine
