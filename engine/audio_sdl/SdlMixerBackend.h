// The audio backend of the game's window: SDL2_mixer on the platform's audio device.
//
// Model: Open() opens the device (44.1 kHz, 16-bit stereo, 1024-frame buffers, one mixer
// channel per AudioSystem voice). Every voice and the music are mixed at kHeadroom of their
// volume, and the summed mix gets 1 / kHeadroom back through a peak limiter (MixLimiter.h)
// that keeps it under kCeiling of full scale, so overlapping cues are turned down rather
// than clipped. Clips are decoded by the mixer on first use and kept; a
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
#include "engine/audio/MixLimiter.h"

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
    static constexpr float kHeadroom = 0.5f;         // each voice's share of the sample range
    static constexpr float kCeiling = 0.89f;         // the limited mix's peak: about -1 dBFS
    static constexpr float kReleaseSeconds = 0.08f;  // the limiter's recovery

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
    // The post-mix callback, on the mixer's thread: the limiter, then the frame count.
    static void PostMix(void* self, uint8_t* stream, int bytes);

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
    std::unique_ptr<MixLimiter> limiter_;  // only the mixer thread runs it, once the device is open
    std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace engine
