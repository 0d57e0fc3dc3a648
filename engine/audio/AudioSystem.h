// Sound for a world: a small pool of voices, one music stream, switches and the pause.
//
// Model: a world service. Play() starts a clip (or a SoundBank cue) on one of kVoices voices
// and returns a VoiceHandle that reads as stopped once the voice ends or is taken for
// another sound. One-shots end when their clip has played through (its length divided by
// the pitch, in real seconds counted each frame on the main thread, so a headless run and the
// game agree on every voice); loops play until stopped. When every voice is busy the oldest
// one-shot is taken; loops are never taken, and with every voice looping a new sound is
// dropped. The music is one looping clip; PlayMusic of the clip already playing does
// nothing, so a scene reload does not restart it. Its volume is music volume × duck (the
// game lowers it under its end screens).
// Switches: effects off stops every voice and refuses new ones; music off silences the music
// (it keeps its place, so switching back resumes the same clip). While the application is
// paused (World::NotifyApplicationPause: focus lost, the phone's home button) everything
// holds in the backend, one-shots asked for are dropped (nothing plays into the pause), and
// voice clocks stand still.
// Pitch and volume per play; a cue adds variants (in turn) and a pitch spread from the
// system's own generator, never the game's Random, so sound never changes gameplay.
// The backend is a TraceAudioBackend until the program installs another (SetBackend).
//
// Not here: positional sound, mixing (the backend), reading settings (the game does).
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundBank.h"
#include "engine/scene/World.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct VoiceHandle {
    int voice = -1;
    uint32_t serial = 0;
    explicit operator bool() const { return voice >= 0; }
};

struct SoundPlay {
    float volume = 1.0f;  // 0..1 (clamped)
    float pitch = 1.0f;   // clamped to 0.25..4
    bool loop = false;
};

class AudioSystem : public WorldService {
public:
    static constexpr int kVoices = 12;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // An empty handle if the clip is unknown, effects are off, the application is paused or
    // every voice loops.
    VoiceHandle Play(std::string_view clip, const SoundPlay& play = {});
    // A cue: its next variant at cue volume × volumeScale and cue pitch × pitchScale × spread.
    VoiceHandle Play(const SoundCue& cue, float volumeScale = 1.0f, float pitchScale = 1.0f);
    void Stop(VoiceHandle voice, float fadeSeconds = 0.05f);
    // A playing voice's gain (a loop following a speed). Not reported to the trace.
    void SetVolume(VoiceHandle voice, float volume);
    bool Playing(VoiceHandle voice) const;
    int playingVoices() const;

    // Empty name: no music. `volume` (0..1) is the music's own gain before the duck.
    void PlayMusic(std::string_view clip, float volume = 1.0f, float fadeSeconds = 1.0f);
    const std::string& music() const { return musicName_; }
    // 0..1 factor on the music (1: not ducked), reached over fadeSeconds.
    void DuckMusic(float factor, float fadeSeconds = 0.5f);

    void SetEffectsEnabled(bool on);
    void SetMusicEnabled(bool on);
    bool effectsEnabled() const { return effectsOn_; }
    bool musicEnabled() const { return musicOn_; }
    bool paused() const { return paused_; }

    void OnPhase(FramePhase phase) override;
    void OnApplicationPause(bool paused) override;

private:
    struct Voice {
        uint32_t serial = 0;   // 0: free
        double remaining = 0;  // real seconds left of a one-shot
        uint64_t started = 0;  // play order, for taking the oldest
        bool loop = false;
    };
    int FreeVoice();
    void Release(int voice);
    float MusicVolume() const;
    float NextSpread();

    World& world_;
    std::unique_ptr<AudioBackend> backend_;
    std::array<Voice, kVoices> voices_{};
    uint32_t nextSerial_ = 1;
    uint64_t plays_ = 0;
    std::string musicName_;
    float musicGain_ = 1.0f;
    float duck_ = 1.0f;
    bool effectsOn_ = true, musicOn_ = true, paused_ = false;
    uint64_t spreadState_ = 0x9E3779B97F4A7C15ull;  // the pitch spread's own generator
    std::map<const SoundCue*, std::size_t> nextVariant_;
};

}  // namespace engine
