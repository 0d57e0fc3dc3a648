/*
 * Turns what the game does into cues, vibration pulses and music. Bus events and the player's
 * animator triggers are answered in their handlers, while OnLateUpdate finds the rest by comparing
 * current values with those kept from the frame before and sounding the difference. One-shot cues
 * go through Cue; the ice slide is the one voice whose handle is kept, so that it can be adjusted
 * and stopped. The remembered values need a starting point before the first comparison, which
 * OnCreate, OnStart and the level and minigame handlers supply.
 */
#include "game/feedback/SoundDirector.h"

#include "engine/audio/Haptics.h"
#include "engine/platform/Log.h"
#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/Fsm.h"
#include "game/character/PoseDriver.h"
#include "game/core/GameEvents.h"
#include "game/level/FinalMinigame.h"
#include "game/level/WaterController.h"
#include "game/player/PlayerState.h"
#include "game/player/PlayerThrowBar.h"
#include "game/track/PathSegment.h"
#include "game/session/Session.h"
#include "game/track/SegmentRegistry.h"
#include "game/ui/LevelCompleted.h"
#include "game/ui/MoneyUI.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The slide loop's gain between a crawl (speed percentage 0) and full speed.
constexpr float kSlideQuiet = 0.35f;
// Crack pitch: a little higher for each hit point already lost.
constexpr float kCrackPitchPerHit = 0.08f;

}  // namespace

void SoundDirector::OnCreate() {
    Listen(GameEvents::OnLevelGenerated, &SoundDirector::HandleLevelGenerated);
    Listen(GameEvents::OnLevelCompleted, &SoundDirector::HandleLevelCompleted);
    Listen(GameEvents::OnLevelFailed, &SoundDirector::HandleLevelFailed);
    Listen(GameEvents::OnGemCollected, &SoundDirector::HandleGemCollected);
    Listen(GameEvents::OnGateTriggered, &SoundDirector::HandleGateTriggered);
    Listen(GameEvents::OnPlayerHitWater, &SoundDirector::HandlePlayerHitWater);
    Listen(GameEvents::OnPathSegmentCollapse, &SoundDirector::HandlePathSegmentCollapse);
    Listen(GameEvents::OnFinalMinigameTriggered, &SoundDirector::HandleFinalMinigameTriggered);
    settings_ = GameSettingsFile::Load();
    Apply();
    // Baseline for the slow-motion check in ObserveLevel: a scale already below 1 at creation is
    // not taken for a fresh slowdown.
    lastTimeScale_ = world().time().timeScale;
}

void SoundDirector::OnStart() {
    FindPlayer();
    money_ = engine::Handle<MoneyUI>(world().FindFirst<MoneyUI>(true));
    completed_ = engine::Handle<LevelCompleted>(world().FindFirst<LevelCompleted>(true));
    // Money already counted at the start is the baseline, so it does not tick on the first frame.
    if (MoneyUI* m = money_.Get()) lastMoney_ = m->moneyEarned;
}

void SoundDirector::OnDestroy() { StopLoops(); }

// Animator and pose driver are taken from the object that holds the Fsm, which may sit below the
// player. Whatever is not found leaves its handle empty, and the observers check each handle
// before use; without the animator no trigger cues are heard.
void SoundDirector::FindPlayer() {
    PlayerState* player = world().FindFirst<PlayerState>(true);
    state_ = engine::Handle<PlayerState>(player);
    if (!player) return;
    bar_ = engine::Handle<PlayerThrowBar>(player->GetComponent<PlayerThrowBar>());
    if (Fsm* fsm = player->GetComponentInChildren<Fsm>(true)) {
        if (engine::Animator* animator = fsm->GetComponent<engine::Animator>()) {
            animator_ = engine::Handle<engine::Animator>(animator);
            Listen(animator->triggerSet, &SoundDirector::HandlePlayerTrigger);
        }
        pose_ = engine::Handle<PoseDriver>(fsm->GetComponent<PoseDriver>());
    }
}

// The new switches take effect before the write, so a failed save costs only a log line and they
// still hold for this run.
void SoundDirector::SetSettings(const GameSettings& settings) {
    settings_ = settings;
    Apply();
    std::string why;
    if (!GameSettingsFile::Save(settings_, &why)) engine::Log::Error("settings not saved: " + why);
}

void SoundDirector::Apply() {
    engine::AudioSystem& audio = world().Service<engine::AudioSystem>();
    audio.SetEffectsEnabled(settings_.sound);
    audio.SetMusicEnabled(settings_.music);
    world().Service<engine::Haptics>().SetEnabled(settings_.haptics);
    // Forgets the slide's voice; ObservePlayer asks for a new loop whenever it finds none playing
    // on ice.
    if (!settings_.sound) slide_ = {};
}

void SoundDirector::Cue(std::string_view name, float volumeScale, float pitchScale) {
    const engine::SoundBank* cues = bank.get();
    const engine::SoundCue* cue = cues ? cues->Find(name) : nullptr;
    // A missing bank and a missing cue end alike. The insert succeeds only the first time for a
    // name, so a cue wanted at every step warns once and not at each footfall.
    if (!cue) {
        if (missing_.emplace(name).second) engine::Log::Warn("sound bank has no cue '" + std::string(name) + "'");
        return;
    }
    world().Service<engine::AudioSystem>().Play(*cue, volumeScale, pitchScale);
}

void SoundDirector::Pulse(const float (&pulse)[2]) { world().Service<engine::Haptics>().Pulse(pulse[0], pulse[1]); }

void SoundDirector::StopLoops() {
    // OnDestroy comes through here too, so the audio system is looked up in a way that may yield
    // null, and the stop is then skipped.
    if (engine::AudioSystem* audio = world().FindService<engine::AudioSystem>()) audio->Stop(slide_, 0.15f);
    slide_ = {};
}

// ---------------------------------------------------------------- bus events

void SoundDirector::HandleLevelGenerated(LevelConfig*) {
    // Each segment is stored with its present hit points, so only losses after this event crack.
    segments_.clear();
    for (const engine::Handle<PathSegment>& s : world().Service<SegmentRegistry>().pathSegments())
        if (const PathSegment* segment = s.Get()) segments_.emplace_back(s, segment->hp);
    const int level = world().Service<Session>().savedLevel();
    // The unsigned cast would turn a negative index into a huge one, so the single size check
    // below covers both ends.
    const auto environment = static_cast<std::size_t>(WaterController::EnvironmentForLevel(level));
    engine::AudioSystem& audio = world().Service<engine::AudioSystem>();
    audio.PlayMusic(environment < music.size() ? music[environment] : std::string(), musicVolume);
    // Lifts the ducking that an earlier end screen may have left on the music.
    audio.DuckMusic(1.0f);
}

void SoundDirector::HandleLevelCompleted(int32_t, int32_t) {
    StopLoops();
    Cue("level_complete");
    world().Service<engine::AudioSystem>().DuckMusic(duckedMusic);
}

void SoundDirector::HandleLevelFailed(int32_t, int32_t) {
    StopLoops();
    Cue("game_over");
    world().Service<engine::AudioSystem>().DuckMusic(duckedMusic);
}

void SoundDirector::HandleGemCollected(engine::Vec3) { Cue("gem"); }

void SoundDirector::HandleGateTriggered(GateType type, int32_t) {
    const bool gain = type == GateType::adder || type == GateType::multiplier;
    Cue(gain ? "gate_gain" : "gate_loss");
}

void SoundDirector::HandlePlayerHitWater(float) {
    StopLoops();
    Cue("splash");
}

void SoundDirector::HandlePathSegmentCollapse() { Cue("collapse"); }

void SoundDirector::HandleFinalMinigameTriggered(FinalMinigame* minigame) {
    minigame_ = engine::Handle<FinalMinigame>(minigame);
    // Starts from the minigame's present count, so cubes counted before this event do not ring.
    cubesRung_ = minigame ? minigame->currentMultiplierCounter : 0;
}

void SoundDirector::HandlePlayerTrigger(std::string_view trigger) {
    if (trigger == "punchR" || trigger == "punchL") {
        const PlayerState* state = state_.Get();
        // The delay is read at the trigger; without a player state it is 0 and the blow sounds
        // with no wait.
        const float delay = state ? state->playerConfig.punchHitDelay : 0.0f;
        StartSequence(PunchLands(trigger == "punchR" ? "punch_right" : "punch_left", delay));
    } else if (trigger == "getHit") {
        Cue("knockback");
    } else if (trigger == "ko") {
        Cue("knockout");
    }
}

// The cue name is taken by value because the coroutine uses it after the wait, when the caller's
// string may be gone.
engine::Sequence SoundDirector::PunchLands(std::string cue, float delay) {
    if (delay > 0.0f) co_await engine::Wait(delay);
    Cue(cue);
    Pulse(kPunchPulse);
}

engine::Sequence SoundDirector::LandingCrack(float pitch) {
    co_await engine::Wait(kLandingCrackDelay);
    Cue("landing_crack", 1.0f, pitch);
}

// ---------------------------------------------------------------- observed each frame

void SoundDirector::OnLateUpdate() {
    // The player goes first: a landing seen here sets landedAt_, which ObserveLevel needs in the
    // same frame to treat a crack as the landing's.
    ObservePlayer(world().time().deltaTime);
    ObserveLevel();
}

void SoundDirector::ObservePlayer(float dt) {
    const PlayerState* state = state_.Get();
    if (!state) return;
    const bool moving = state->isPlayerMoving && !state->isKnockback;
    // Only the change from standing to moving is a throw. An empty bar gives volume 0.55 and pitch
    // 0.9, a half bar 0.775 and 1.025, a full one 1.0 and 1.15.
    if (state->isPlayerMoving && !wasMoving_ && !state->isMinigame) {
        const PlayerThrowBar* bar = bar_.Get();
        const float force = bar ? bar->value() : 0.0f;
        Cue("throw", 0.55f + 0.45f * force, 0.9f + 0.25f * force);
        stridePhase_ = 0.0f;
    }
    if (!state->isPlayerMoving && wasMoving_ && state->throwResult == ThrowResult::onBase) {
        Cue("land");
        Pulse(kLandPulse);
        landedAt_ = world().time().time;
    }
    // Follows the raw flag and not `moving`, so a knockback in mid-run does not count as a stop
    // and a second throw.
    wasMoving_ = state->isPlayerMoving;

    const bool falling = state->throwResult == ThrowResult::inWater;
    const bool running = moving && !falling && state->currentSpeed > 0.0f;
    const engine::Animator* animator = animator_.Get();
    const float pace = animator ? std::clamp(animator->GetFloat(Fsm::kSpeedPercentage), 0.0f, 1.0f) : 0.0f;
    const TerrainType terrain = state->currentTerrainType;

    engine::AudioSystem& audio = world().Service<engine::AudioSystem>();
    if (running && terrain == TerrainType::ice) {
        const engine::SoundBank* cues = bank.get();
        const engine::SoundCue* cue = cues ? cues->Find("ice_slide") : nullptr;
        // Pace 0 gives 0.35, pace 0.5 gives 0.675 and pace 1 gives 1.
        const float scale = kSlideQuiet + (1.0f - kSlideQuiet) * pace;
        // Play receives the cue itself, but SetVolume only a number, so the update multiplies the
        // cue's own volume in.
        if (!audio.Playing(slide_) && cue) slide_ = audio.Play(*cue, scale);
        else if (cue) audio.SetVolume(slide_, cue->volume * scale);
    } else if (audio.Playing(slide_)) {
        StopLoops();
    }

    if (!running || terrain == TerrainType::ice) return;
    const PoseDriver* pose = pose_.Get();
    if (!pose) return;
    // The pose driver's stride pace, so every step lands with a foot.
    const float strides = terrain == TerrainType::mud ? pose->mudCyclesPerSecond * std::max(pace, 0.25f)
                                                      : pose->runCyclesPerSecond * pace;
    // With 1.5 run cycles per second at full pace this adds 3 steps a second, about one cue every
    // 20 frames at 60 fps. In mud the pace counts as at least 0.25, so steps go on at a crawl.
    stridePhase_ += kFootstepsPerStride * strides * dt;
    if (stridePhase_ >= 1.0f) {
        // Drops the whole steps and keeps the fraction: after a long frame 2.3 becomes 0.3 and one
        // step sounds, not a burst.
        stridePhase_ -= std::floor(stridePhase_);
        Cue(terrain == TerrainType::mud ? "mud_step" : "footstep", 0.6f + 0.4f * pace);
    }
}

void SoundDirector::ObserveLevel() {
    for (auto& [handle, seen] : segments_) {
        const PathSegment* segment = handle.Get();
        if (!segment) continue;
        // Several points lost in one frame make one crack. With a shatterCounter of 2 the pitch is
        // 1.16.
        if (segment->hp < seen) {
            const float pitch = 1.0f + kCrackPitchPerHit * static_cast<float>(segment->shatterCounter);
            const bool underLanding = landedAt_ >= 0.0 && world().time().time - landedAt_ <= kLandingCrackWindow;
            if (underLanding) {
                StartSequence(LandingCrack(pitch));
            } else {
                Cue("crack", 1.0f, pitch);
                Pulse(kCrackPulse);
            }
        }
        // Stored on a rise as well, so regained points become the new baseline without a sound.
        seen = segment->hp;
    }
    // Cube 0 rings at pitch 1 and cube 12 at 2, an octave higher. Cubes reached within one frame
    // all ring in that frame.
    if (const FinalMinigame* minigame = minigame_.Get()) {
        // One ding per cube reached, each a semitone above the last.
        for (; cubesRung_ < minigame->currentMultiplierCounter; ++cubesRung_)
            Cue("cube_ding", 1.0f, std::exp2(static_cast<float>(cubesRung_) / 12.0f));
    }
    const float scale = world().time().timeScale;
    // Fires on crossing below 1 only; slowing further stays silent until the scale has been back
    // at 1 or more.
    if (scale < 1.0f && lastTimeScale_ >= 1.0f) {
        Cue("boss_boom");
        Pulse(kBossPulse);
    }
    lastTimeScale_ = scale;
    if (const MoneyUI* money = money_.Get()) {
        if (money->moneyEarned > lastMoney_) Cue("counter_tick");
        // Updated on a drop too, so the next gain is measured from the lower amount.
        lastMoney_ = money->moneyEarned;
    }
    if (const LevelCompleted* completed = completed_.Get()) {
        const engine::Object* confetti = completed->levelCompletedParticle.Get();
        const bool shown = confetti && confetti->activeInHierarchy();
        if (shown && !confettiShown_) Cue("confetti");
        confettiShown_ = shown;
    }
}

}  // namespace game
