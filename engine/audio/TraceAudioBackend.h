// The backend of headless runs: no device, no decoding; each change is reported to the
// runner's trace (RunnerHooks) as an event named "sound", so scenario tests and
// `flexfling sim --trace` see which cue starts on which frame:
//     {"frame":88,"t":1.4667,"event":"sound","args":["play","throw_whoosh",0.8,1.05]}
// args: ["play" | "loop", clip, volume, pitch], ["stop", clip], ["music", clip, volume]
// (clip null: the music stops), ["musicVolume", volume], ["pause", true | false].
// Volume changes of a playing voice (a slide following the speed) are not reported: they
// would fill the trace with one line per frame.
// Without a trace sink every call costs one branch.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <string>
#include <vector>

namespace engine {

class TraceAudioBackend : public AudioBackend {
public:
    void StartVoice(int voice, const SoundClip& clip, float volume, float pitch, bool loop) override;
    void SetVoiceVolume(int /*voice*/, float /*volume*/) override {}
    void StopVoice(int voice, float fadeSeconds) override;
    void PlayMusic(const SoundClip* clip, float volume, float fadeSeconds) override;
    void SetMusicVolume(float volume, float fadeSeconds) override;
    void SetPaused(bool paused) override;

private:
    std::vector<std::string> voiceClips_;  // what each voice last started, for "stop" lines
};

}  // namespace engine
