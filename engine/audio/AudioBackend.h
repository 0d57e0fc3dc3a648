// The output side of the audio module: what actually makes (or records) the sound.
//
// Model: the AudioSystem decides everything on the main thread (which voice plays what, when
// a one-shot has ended, the music and its volume) and tells its backend in these calls, each
// once per change. Voices are numbered 0 .. AudioSystem::kVoices - 1; a voice started again
// replaces what it played. Volumes are 0..1 gains already multiplied out (cue, category,
// switches); pitch is a playback-rate factor (2 = an octave up and half as long).
// Fades are in real seconds and run in the backend (0 = at once).
// Two backends exist: TraceAudioBackend (every headless run: no device, each cue reported to
// the runner's trace) and SdlMixerBackend (engine/audio_sdl, the game's window).
//
// Not here: positional sound, effects chains, streaming of effects.
#pragma once

#include "engine/audio/SoundLibrary.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void StartVoice(int voice, const SoundClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    virtual void StopVoice(int voice, float fadeSeconds) = 0;
    // Starts `clip` looping (replacing the music playing, if any), or stops the music (null).
    virtual void PlayMusic(const SoundClip* clip, float volume, float fadeSeconds) = 0;
    virtual void SetMusicVolume(float volume, float fadeSeconds) = 0;
    // The application left (true) or regained (false) the foreground: everything holds.
    virtual void SetPaused(bool paused) = 0;
    // Once per frame, after the frame's changes, with the real time since the last call.
    virtual void Update(float /*realSeconds*/) {}
};

}  // namespace engine
