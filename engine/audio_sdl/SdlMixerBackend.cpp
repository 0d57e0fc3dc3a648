/*
 * Turns the voice and music calls of AudioBackend into SDL_mixer channels and one music stream. A
 * started voice goes from its clip through the decoded cache (Chunk) and the resampled cache
 * (Pitched) to the channel of the same number. The mixer's thread then hands each summed buffer to
 * PostMix, which limits and counts it. Music slides are only set up by SetMusicVolume; Update has
 * to be called regularly to move them. Open builds everything the callback reads before installing
 * it, and the destructor removes the callback before anything else.
 */
#include "engine/audio_sdl/SdlMixerBackend.h"

#include "engine/audio/AudioSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/StderrCapture.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// A volume 0..1 as the mixer's, with the headroom the limiter gives back.
int MixVolume(float v) {
    // With kHeadroom 0.5 and the mixer's top of 128, volume 1 gives 64 and 0.8 gives 51 (51.2
    // rounded).
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * SdlMixerBackend::kHeadroom * MIX_MAX_VOLUME));
}
// The mixer counts fades in whole milliseconds: 0.25 s becomes 250, and a negative time counts as
// 0.
int Millis(float s) { return static_cast<int>(std::lround(std::max(0.0f, s) * 1000.0f)); }

}  // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::Open(std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlMixerBackend> {
        if (error) *error = why + ": " + SDL_GetError();
        return nullptr;
    };
    // The drivers SDL tries print their own complaints (ALSA: eight lines when the machine has
    // no sound card); the caller reports the outcome in one line, so theirs go to the debug log.
    StderrCapture probe;
    // Splits the captured text into one debug entry per line, skipping empty lines and keeping a
    // last line that has no newline.
    auto chatter = [&] {
        std::string text = probe.Finish();
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            if (end > at) Log::Debug("audio device: " + text.substr(at, end - at));
            at = end + 1;
        }
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        chatter();
        return fail("no audio");
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        chatter();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("the audio device did not open");
    }
    chatter();
    std::unique_ptr<SdlMixerBackend> b(new SdlMixerBackend());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than was asked for, so the sizes come
    // from the mixer's answer. Two 16-bit channels make 2 * 16 / 8 = 4 bytes a frame.
    Mix_QuerySpec(&rate, &format, &channels);
    b->frameBytes_ = std::max(1, channels * int(SDL_AUDIO_BITSIZE(format) / 8));
    // PostMix reads the stream as int16_t, so a limiter exists only for that format.
    if (format == AUDIO_S16SYS)
        b->limiter_ = std::make_unique<MixLimiter>(1.0f / kHeadroom, kCeiling, kReleaseSeconds, rate, channels);
    else
        Log::Warn("audio device: not 16-bit; the mix is not limited and plays at half volume");
    Mix_AllocateChannels(AudioSystem::kVoices);
    // Installed last, because from here on the mixer's thread reads limiter_ and frameBytes_. The
    // raw pointer stays good when the unique_ptr is returned, since the object itself does not
    // move.
    Mix_SetPostMix(&SdlMixerBackend::PostMix, b.get());
    return b;
}

SdlMixerBackend::~SdlMixerBackend() {
    // The callback uses this object, so it goes first; then playback is halted before the chunks
    // and music it reads are freed.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    // Frees only the chunk's header: the samples belong to the Owned entry and go with the map.
    for (auto& [key, owned] : pitched_) Mix_FreeChunk(owned.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::PostMix(void* self, uint8_t* stream, int bytes) {
    auto* b = static_cast<SdlMixerBackend*>(self);
    if (b->limiter_) b->limiter_->Process(reinterpret_cast<int16_t*>(stream), std::size_t(bytes / b->frameBytes_));
    // A 4096-byte buffer of 4-byte frames adds 1024. Relaxed order is enough because no other data
    // is published through the counter.
    b->framesMixed_.fetch_add(static_cast<uint64_t>(bytes / b->frameBytes_), std::memory_order_relaxed);
}

// The cache goes by clip name alone, so the path is read only the first time a name is seen.
Mix_Chunk* SdlMixerBackend::Chunk(const SoundClip& clip) {
    auto it = chunks_.find(clip.name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(clip.path.string().c_str());
    if (!chunk) Log::Warn("sound '" + clip.name + "' did not decode: " + Mix_GetError());
    chunks_.emplace(clip.name, chunk);  // a failure is remembered too: reported once
    return chunk;
}

// A channel still names its last chunk after it has finished, so Mix_Playing is asked as well.
bool SdlMixerBackend::InUse(const Mix_Chunk* chunk) const {
    for (int c = 0; c < AudioSystem::kVoices; ++c)
        if (Mix_Playing(c) && Mix_GetChunk(c) == chunk) return true;
    return false;
}

Mix_Chunk* SdlMixerBackend::Pitched(const SoundClip& clip, Mix_Chunk* base, float pitch) {
    // Pitches are rounded to hundredths to share copies: 1.048 and 1.052 both use key 105, and
    // 1.004 plays the base itself.
    const int key = static_cast<int>(std::lround(pitch * 100.0f));
    if (key == 100) return base;
    auto found = pitched_.find({clip.name, key});
    if (found != pitched_.end()) return found->second.chunk;
    if (pitched_.size() >= kPitchedCopies) {
        for (auto it = pitched_.begin(); it != pitched_.end(); ++it) {
            // Freeing a chunk that is playing would cut its voice off. The first idle copy in key
            // order goes, not the oldest.
            if (InUse(it->second.chunk)) continue;
            Mix_FreeChunk(it->second.chunk);
            pitched_.erase(it);
            break;
        }
        if (pitched_.size() >= kPitchedCopies) return base;  // every copy is sounding
    }
    // Device format: interleaved signed 16-bit frames.
    const int channels = frameBytes_ / 2;
    const auto* src = reinterpret_cast<const int16_t*>(base->abuf);
    const std::size_t inFrames = base->alen / static_cast<std::size_t>(frameBytes_);
    const double step = key / 100.0;
    // A higher pitch steps through the source faster and so needs fewer frames: at 1.25, 1000
    // frames become 800.
    const std::size_t outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(double(inFrames) / step));
    Owned owned;
    owned.samples.resize(outFrames * static_cast<std::size_t>(frameBytes_));
    auto* dst = reinterpret_cast<int16_t*>(owned.samples.data());
    for (std::size_t f = 0; f < outFrames; ++f) {
        const double at = double(f) * step;
        // At step 1.25 output frame 3 reads position 3.75, a quarter of source frame 3 and three
        // quarters of frame 4. At the end j stays on the last frame instead of reading past it.
        const std::size_t i = std::min(static_cast<std::size_t>(at), inFrames - 1);
        const std::size_t j = std::min(i + 1, inFrames - 1);
        const float t = static_cast<float>(at - double(i));
        for (int c = 0; c < channels; ++c) {
            const float a = src[i * channels + c], b = src[j * channels + c];
            dst[f * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * t));
        }
    }
    owned.chunk = Mix_QuickLoad_RAW(owned.samples.data(), static_cast<Uint32>(owned.samples.size()));
    if (!owned.chunk) return base;
    Mix_Chunk* chunk = owned.chunk;
    // Moving the vector keeps its heap buffer, so the chunk's pointer into the samples remains
    // valid.
    pitched_.emplace(std::make_pair(clip.name, key), std::move(owned));
    return chunk;
}

void SdlMixerBackend::StartVoice(int voice, const SoundClip& clip, float volume, float pitch, bool loop) {
    Mix_Chunk* base = Chunk(clip);
    // A clip that failed to decode or is empty leaves the channel as it was.
    if (!base || base->alen == 0) return;
    Mix_Chunk* chunk = Pitched(clip, base, pitch);
    Mix_Volume(voice, MixVolume(volume));
    // A loop count of -1 repeats until the channel is stopped; 0 plays once.
    Mix_PlayChannel(voice, chunk, loop ? -1 : 0);
}

void SdlMixerBackend::SetVoiceVolume(int voice, float volume) { Mix_Volume(voice, MixVolume(volume)); }

void SdlMixerBackend::StopVoice(int voice, float fadeSeconds) {
    if (fadeSeconds > 0.0f) Mix_FadeOutChannel(voice, Millis(fadeSeconds));
    else Mix_HaltChannel(voice);
}

void SdlMixerBackend::PlayMusic(const SoundClip* clip, float volume, float fadeSeconds) {
    // Halted before it is freed, because Mix_FreeMusic waits for music that is fading out. The old
    // piece therefore ends at once, and fadeSeconds applies to the new one's start.
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicName_.clear();
    if (!clip) return;
    music_ = Mix_LoadMUS(clip->path.string().c_str());
    if (!music_) {
        Log::Warn("music '" + clip->name + "' did not open: " + Mix_GetError());
        return;
    }
    musicName_ = clip->name;
    // Setting volume and target together with a zero rate cancels a slide left from the previous
    // piece.
    musicVolume_ = musicTarget_ = std::clamp(volume, 0.0f, 1.0f);
    musicRate_ = 0.0f;
    Mix_VolumeMusic(MixVolume(musicVolume_));
    Mix_FadeInMusic(music_, -1, Millis(fadeSeconds));
}

void SdlMixerBackend::SetMusicVolume(float volume, float fadeSeconds) {
    musicTarget_ = std::clamp(volume, 0.0f, 1.0f);
    if (fadeSeconds <= 0.0f) {
        musicVolume_ = musicTarget_;
        musicRate_ = 0.0f;
        Mix_VolumeMusic(MixVolume(musicVolume_));
    } else {
        // Going from 1.0 to 0.5 in 2 s gives 0.25 per second. A call during a slide starts from
        // the volume reached so far.
        musicRate_ = std::fabs(musicTarget_ - musicVolume_) / fadeSeconds;
    }
}

void SdlMixerBackend::SetPaused(bool paused) {
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void SdlMixerBackend::Update(float realSeconds) {
    if (musicRate_ <= 0.0f) return;
    const float step = musicRate_ * std::max(0.0f, realSeconds);
    // The last step lands exactly on the target, so the volume cannot overshoot and swing around
    // it.
    if (std::fabs(musicTarget_ - musicVolume_) <= step) {
        musicVolume_ = musicTarget_;
        musicRate_ = 0.0f;
    } else {
        musicVolume_ += musicTarget_ > musicVolume_ ? step : -step;
    }
    Mix_VolumeMusic(MixVolume(musicVolume_));
}

}  // namespace engine
