/*
 * Play requests become numbered voices here, with the bookkeeping kept on this side and the
 * backend told only of changes. A voice slot is busy while its serial is nonzero, and a handle is
 * good only while its serial matches the slot's, so clearing a slot makes old handles stale. Cue
 * plays pick a variant and a pitch, then go through the clip overload. OnPhase counts one-shots
 * down at the end of each frame and frees them, then updates the backend.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/TraceAudioBackend.h"
#include "engine/math/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kMinPitch = 0.25f, kMaxPitch = 4.0f;

// The finite test comes first because std::clamp would pass NaN through; a non-finite gain becomes
// silence, a non-finite rate normal speed.
float Gain(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float Rate(float p) { return std::isfinite(p) ? std::clamp(p, kMinPitch, kMaxPitch) : 1.0f; }

}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<TraceAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Voices are released before backend_ is replaced, so the stops reach the backend that is
    // playing them.
    for (int v = 0; v < kVoices; ++v)
        if (voices_[static_cast<std::size_t>(v)].serial) Release(v);
    backend_ = backend ? std::move(backend) : std::make_unique<TraceAudioBackend>();
    // The new backend knows nothing of earlier calls, so music and pause are replayed from the
    // stored state. The music starts from its beginning, without a fade.
    if (!musicName_.empty())
        backend_->PlayMusic(SoundLibrary::Shared().Find(musicName_), MusicVolume(), 0.0f);
    if (paused_) backend_->SetPaused(true);
}

int AudioSystem::FreeVoice() {
    int oldest = -1;
    for (int v = 0; v < kVoices; ++v) {
        const Voice& voice = voices_[static_cast<std::size_t>(v)];
        // A free slot wins at once, even if a one-shot that could be taken was already seen; -1 is
        // returned only when every slot loops.
        if (!voice.serial) return v;
        if (!voice.loop && (oldest < 0 || voice.started < voices_[static_cast<std::size_t>(oldest)].started)) oldest = v;
    }
    if (oldest >= 0) {
        backend_->StopVoice(oldest, 0.0f);
        voices_[static_cast<std::size_t>(oldest)] = {};
    }
    return oldest;
}

VoiceHandle AudioSystem::Play(std::string_view clipName, const SoundPlay& play) {
    if (!effectsOn_ || paused_) return {};
    const SoundClip* clip = SoundLibrary::Shared().Find(clipName);
    if (!clip) return {};
    const int v = FreeVoice();
    if (v < 0) return {};
    const float pitch = Rate(play.pitch);
    Voice& voice = voices_[static_cast<std::size_t>(v)];
    voice.serial = nextSerial_++;
    // Zero marks a free slot, so the counter skips it when it wraps.
    if (nextSerial_ == 0) nextSerial_ = 1;
    voice.loop = play.loop;
    // A 1.5 second clip at pitch 2 holds its voice for 0.75 seconds.
    voice.remaining = clip->seconds / pitch;
    voice.started = ++plays_;
    backend_->StartVoice(v, *clip, Gain(play.volume), pitch, play.loop);
    return {v, voice.serial};
}

float AudioSystem::NextSpread() {
    // splitmix64: the cue spread needs no quality beyond "not the same twice", only its own
    // sequence, apart from the game's generator.
    uint64_t z = (spreadState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; dividing by 2^53 gives a fraction, so 0.75 becomes 0.5
    // and 0.25 becomes -0.5.
    return static_cast<float>(static_cast<double>(z >> 11) / 9007199254740992.0) * 2.0f - 1.0f;  // [-1, 1)
}

VoiceHandle AudioSystem::Play(const SoundCue& cue, float volumeScale, float pitchScale) {
    if (cue.clips.empty() || !effectsOn_ || paused_) return {};
    std::size_t& next = nextVariant_[&cue];
    // The modulo keeps the index valid if the cue's clip list has become shorter since its last
    // play. The turn advances even when no voice can be had.
    const std::string& clip = cue.clips[next % cue.clips.size()];
    next = (next + 1) % cue.clips.size();
    float pitch = cue.pitch * pitchScale;
    // With pitch 1, jitter 0.1 and a spread of -0.5 the result is 0.95.
    if (cue.pitchJitter > 0.0f) pitch *= 1.0f + cue.pitchJitter * NextSpread();
    // Two decimals are all an ear tells apart, and they keep traces readable.
    pitch = std::round(pitch * 100.0f) / 100.0f;
    const float volume = std::round(Gain(cue.volume * volumeScale) * 100.0f) / 100.0f;
    return Play(clip, {volume, pitch, cue.loop});
}

void AudioSystem::Release(int v) {
    backend_->StopVoice(v, 0.0f);
    voices_[static_cast<std::size_t>(v)] = {};
}

void AudioSystem::Stop(VoiceHandle h, float fadeSeconds) {
    if (!Playing(h)) return;
    // The slot is free at once while the backend still fades, so a new sound may take the voice
    // and cut the fade short.
    backend_->StopVoice(h.voice, std::max(0.0f, fadeSeconds));
    voices_[static_cast<std::size_t>(h.voice)] = {};
}

void AudioSystem::SetVolume(VoiceHandle h, float volume) {
    if (Playing(h)) backend_->SetVoiceVolume(h.voice, Gain(volume));
}

bool AudioSystem::Playing(VoiceHandle h) const {
    return h.voice >= 0 && h.voice < kVoices && h.serial != 0 && voices_[static_cast<std::size_t>(h.voice)].serial == h.serial;
}

int AudioSystem::playingVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.serial != 0; }));
}

float AudioSystem::MusicVolume() const { return musicOn_ ? musicGain_ * duck_ : 0.0f; }

void AudioSystem::PlayMusic(std::string_view clip, float volume, float fadeSeconds) {
    // The request is compared after clamping, so asking for 1.5 again matches a stored gain of 1.
    if (clip == musicName_ && Gain(volume) == musicGain_) return;
    const bool same = clip == musicName_;
    musicName_ = std::string(clip);
    musicGain_ = Gain(volume);
    if (same) {
        backend_->SetMusicVolume(MusicVolume(), fadeSeconds);
        return;
    }
    // A different clip starts unducked; this must precede the MusicVolume() call below.
    duck_ = 1.0f;
    const SoundClip* found = musicName_.empty() ? nullptr : SoundLibrary::Shared().Find(musicName_);
    backend_->PlayMusic(found, MusicVolume(), std::max(0.0f, fadeSeconds));
}

void AudioSystem::DuckMusic(float factor, float fadeSeconds) {
    factor = Gain(factor);
    if (factor == duck_) return;
    duck_ = factor;
    // While music is off only the factor is stored; SetMusicEnabled applies it later through
    // MusicVolume().
    if (!musicName_.empty() && musicOn_) backend_->SetMusicVolume(MusicVolume(), std::max(0.0f, fadeSeconds));
}

void AudioSystem::SetEffectsEnabled(bool on) {
    if (on == effectsOn_) return;
    effectsOn_ = on;
    if (!on)
        for (int v = 0; v < kVoices; ++v)
            if (voices_[static_cast<std::size_t>(v)].serial) Release(v);
}

void AudioSystem::SetMusicEnabled(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    if (!musicName_.empty()) backend_->SetMusicVolume(MusicVolume(), 0.2f);
}

void AudioSystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::EndOfFrame) return;
    const float dt = world_.time().unscaledDeltaTime;
    if (!paused_) {
        for (int v = 0; v < kVoices; ++v) {
            Voice& voice = voices_[static_cast<std::size_t>(v)];
            if (!voice.serial || voice.loop) continue;
            voice.remaining -= dt;
            // The backend's own voice has finished as well: nothing to tell it.
            if (voice.remaining <= 0.0) voice = {};
        }
    }
    // The backend is updated even while paused, when the voice clocks stand still.
    backend_->Update(dt);
}

void AudioSystem::OnApplicationPause(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    backend_->SetPaused(paused);
}

}  // namespace engine
