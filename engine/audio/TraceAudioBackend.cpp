/*
 * Reports voice starts and stops, music changes and pauses as "sound" events while the runner is
 * tracing, with the action as first argument. StartVoice notes the clip name per voice so that
 * StopVoice, which is given only a number, can name what it stops. Fade times are left out of the
 * events.
 */
#include "engine/audio/TraceAudioBackend.h"

#include "engine/platform/Portable.h"
#include "engine/runtime/RunnerHooks.h"

namespace engine {

namespace {

// The shortest decimal that reads back as the same float (0.8f traces as 0.8).
nlohmann::json Short(float v) { return ShortestFloat(v); }

}  // namespace

void TraceAudioBackend::StartVoice(int voice, const SoundClip& clip, float volume, float pitch, bool loop) {
    // Grows on demand: voice 3 on an empty table makes it 4 long. The name is stored even when not
    // tracing, so a stop traced later can still report it.
    if (voice >= static_cast<int>(voiceClips_.size())) voiceClips_.resize(static_cast<std::size_t>(voice) + 1);
    voiceClips_[static_cast<std::size_t>(voice)] = clip.name;
    if (RunnerHooks::tracing())
        RunnerHooks::ReportEvent("sound", nlohmann::json::array({loop ? "loop" : "play", clip.name, Short(volume), Short(pitch)}));
}

void TraceAudioBackend::StopVoice(int voice, float /*fadeSeconds*/) {
    // A voice number beyond the table was never started, so there is no name to report.
    if (!RunnerHooks::tracing() || voice < 0 || voice >= static_cast<int>(voiceClips_.size())) return;
    RunnerHooks::ReportEvent("sound", nlohmann::json::array({"stop", voiceClips_[static_cast<std::size_t>(voice)]}));
}

void TraceAudioBackend::PlayMusic(const SoundClip* clip, float volume, float /*fadeSeconds*/) {
    if (!RunnerHooks::tracing()) return;
    // Stopping the music puts a JSON null in the name's place, keeping the volume third.
    RunnerHooks::ReportEvent("sound", nlohmann::json::array({"music", clip ? nlohmann::json(clip->name) : nlohmann::json(), Short(volume)}));
}

void TraceAudioBackend::SetMusicVolume(float volume, float /*fadeSeconds*/) {
    if (RunnerHooks::tracing()) RunnerHooks::ReportEvent("sound", nlohmann::json::array({"musicVolume", Short(volume)}));
}

void TraceAudioBackend::SetPaused(bool paused) {
    if (RunnerHooks::tracing()) RunnerHooks::ReportEvent("sound", nlohmann::json::array({"pause", paused}));
}

}  // namespace engine
