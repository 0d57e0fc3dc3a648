// SoundDirector: the game's sound and vibration. It listens to what the game reports and
// plays the matching cue of its sound bank; no game code calls it, and without it the game
// plays the same, only silently.
//
// The cue table (cue names are the bank's; content/sounds/cues.json maps them to clips):
//   the throw's release          "throw"       louder and higher the fuller the bar
//   running on normal ground      "footstep"    two steps per stride of the run cycle, so the
//                                               rate follows the speed (the pose driver's pace)
//   running on ice                "ice_slide"   a loop while he moves on ice, louder when fast
//   running in mud                "mud_step"    per stride of the mud walk
//   the run stops on a base       "land"        + pulse
//   a segment loses a hit point   "crack"       + pulse; higher the fewer points are left
//     ... under a landing         "landing_crack", kLandingCrackDelay after the landing's cue
//                                               (a light, quiet crack: the landing leads, so
//                                               success does not sound like damage), no pulse
//   OnPathSegmentCollapse         "collapse"
//   OnPlayerHitWater              "splash"
//   the punch triggers            "punch_right", "punch_left" (the Fsm alternates them) + pulse,
//                                               when the blow lands: the player's punchHitDelay
//                                               after the trigger (the enemy flies then)
//   the "getHit" trigger          "knockback";  the "ko" trigger: "knockout"
//   OnGateTriggered               "gate_gain" (adder, multiplier), "gate_loss" (subtractor, divider)
//   OnGemCollected                "gem";  a gem icon counted by the money counter: "counter_tick"
//   each multiplier cube reached  "cube_ding", a semitone higher per cube (the minigame's count)
//   slow motion begins (the boss) "boss_boom"   + a long pulse
//   the completed screen's confetti  "confetti"
//   OnLevelCompleted              "level_complete";  OnLevelFailed: "game_over"; both duck the music
//   OnLevelGenerated              the music of the level's environment (`music`, by index)
// What has no bus event is observed after every update, from collaborators found once: the
// player (moving, speed, terrain, throw result: his PlayerState; the throw's force: his
// PlayerThrowBar), his animator's triggers (engine cue
// signal), the pose driver's stride pace, the level's segments' hit points, the money
// counter, the completed screen's confetti, the minigame's cubes and the world's time scale.
//
// Settings: the switches of GameSettings are read when the director is created and applied
// to the audio system (effects, music) and the haptics; SetSettings (the settings panel)
// applies and saves new ones.
//
// Authored fields: bank (the cue table asset), music (clip per environment), musicVolume,
// duckedMusic (the music's factor under the end screens).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Sequence.h"
#include "game/core/GameEnums.h"
#include "game/feedback/GameSettings.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class LevelConfig;
class PlayerState;
class PlayerThrowBar;
class PoseDriver;
class PathSegment;
class MoneyUI;
class LevelCompleted;
class FinalMinigame;

class SoundDirector : public engine::Component {
public:
    engine::AssetRef<engine::SoundBank> bank;
    std::vector<std::string> music;  // by Environment index; an empty name: silence there
    float musicVolume = 0.55f;
    float duckedMusic = 0.35f;

    static void Describe(engine::TypeBuilder<SoundDirector>& t) {
        t.Field("bank", &SoundDirector::bank)
            .Field("music", &SoundDirector::music)
            .Field("musicVolume", &SoundDirector::musicVolume)
            .Field("duckedMusic", &SoundDirector::duckedMusic);
    }

    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

    const GameSettings& settings() const { return settings_; }
    // Applies the switches at once and writes the settings file.
    void SetSettings(const GameSettings& settings);

    // ---- handlers ----
    void HandleLevelGenerated(LevelConfig* config);
    void HandleLevelCompleted(int32_t level, int32_t score);
    void HandleLevelFailed(int32_t level, int32_t score);
    void HandleGemCollected(engine::Vec3 position);
    void HandleGateTriggered(GateType type, int32_t value);
    void HandlePlayerHitWater(float height);
    void HandlePathSegmentCollapse();
    void HandleFinalMinigameTriggered(FinalMinigame* minigame);
    void HandlePlayerTrigger(std::string_view trigger);

    // Pulses, strength 0..1 and real seconds.
    static constexpr float kLandPulse[2] = {0.45f, 0.06f};
    static constexpr float kCrackPulse[2] = {0.7f, 0.08f};
    static constexpr float kPunchPulse[2] = {0.6f, 0.05f};
    static constexpr float kBossPulse[2] = {1.0f, 0.35f};
    static constexpr float kFootstepsPerStride = 2.0f;
    // A crack this soon after a landing is the landing's (scaled seconds), and plays this late.
    static constexpr float kLandingCrackWindow = 0.1f;
    static constexpr float kLandingCrackDelay = 0.09f;

private:
    void Cue(std::string_view name, float volumeScale = 1.0f, float pitchScale = 1.0f);
    void Pulse(const float (&pulse)[2]);
    void Apply();
    void FindPlayer();
    void ObservePlayer(float dt);
    void ObserveLevel();
    void StopLoops();
    // The cue and pulse of a punch, `delay` scaled seconds after its trigger.
    engine::Sequence PunchLands(std::string cue, float delay);
    engine::Sequence LandingCrack(float pitch);

    GameSettings settings_;
    engine::Handle<PlayerState> state_;
    engine::Handle<PlayerThrowBar> bar_;
    engine::Handle<engine::Animator> animator_;
    engine::Handle<PoseDriver> pose_;
    engine::Handle<MoneyUI> money_;
    engine::Handle<LevelCompleted> completed_;
    engine::Handle<FinalMinigame> minigame_;  // from its start on
    int32_t cubesRung_ = 0;
    std::vector<std::pair<engine::Handle<PathSegment>, int32_t>> segments_;  // with the hit points last seen
    engine::VoiceHandle slide_;
    bool wasMoving_ = false;
    double landedAt_ = -1.0;  // scaled time of the last landing's cue
    float stridePhase_ = 0.0f;  // steps taken, fractional
    float lastTimeScale_ = 1.0f;
    int32_t lastMoney_ = 0;
    bool confettiShown_ = false;
    std::set<std::string, std::less<>> missing_;  // cues reported missing once
};

}  // namespace game
