// FinalMinigame: the end of every level — a straight walk beyond the last path segment past
// multiplier cubes, each with an enemy of rising level, up to the boss on his platform.
//
// Layout, once, on OnLevelGenerated (axes forward = +z, up = +y of the root; cube, enemy
// and boss positions are local to the root, path points local to `minigamePath`, which is
// expected at the root's origin without rotation or scale, and the start trigger a direct
// child of the root):
//   - the root takes the pose of the last segment's end (evaluated exactly), is moved
//     `beginExtraMinigamePathLenght` forward along its new facing and lowered 0.36;
//   - path point 0 is at z = −begin (the end of the last segment, 0.36 lower), and the start
//     trigger moves to that z (its x and y stay);
//   - for each of n = small + big enemies: cube i at z = step × i, coloured by hue
//     frac(i / small) (i / n when the level has no small enemies, so the colours still go
//     round the circle), valued 1 + 0.1 i; path point i + 1 on it;
//   - the boss point 'endExtra' beyond the last path point ends the walk; the boss's place is
//     0.35 up and 0.2 short of it, his platform at that place plus the platform template's
//     own position;
//   - the walk's arc-length table is built, so that the frame of the trigger does not.
// The characters come after the layout, one a frame from the level's third frame on
// (kCharacterDelayFrames; the first two frames build the rest of the level, and a
// character's copy is the heaviest single part of it): on each cube in order an enemy 0.35
// up, turned to face the walk, of level max(10 i, 1) when small, that + 10 (i − small) when
// big (small ones from enemySmallPrefab, big ones from enemyBigPrefab), then the boss at his
// place, facing the walk. A walk that begins before all of them are in brings the rest in
// at once.
// Until the walk begins its characters stand still in their rest pose with their hurt boxes
// off (pose drivers disabled): the frames of the throws do not pay for them. During the walk
// the characters of the next kNearCubes cubes are posed every frame; those further ahead (the
// boss too, until his turn is that near) idle at a quarter of the rate, posed every
// kFarPoseFrames frames by the time gone since (their pose drivers disabled meanwhile): an
// idle far down the walk looks the same, and the frames of the walk pay for the few
// characters the player is about to meet.
// The start trigger (a hurt box whose responder is this component) raises
// OnFinalMinigameTriggered with this minigame at every accepted contact, after waking them. From then on, every
// frame, the next cube that is no longer ahead of the player (dot of his facing with the
// way to the cube ≤ 0) is reached: at most one per frame, strictly in order.
//
// Collaborators: the player (the session's, Session::player, read as the walk goes), the
// last segment (the world's SegmentRegistry, at set-up).
// Authored fields: multiplierPrefab, multiplierStepDistance, minigamePath, enemySmallPrefab,
// enemyBigPrefab, enemyBossPrefab, bossPlatformPrefab, beginExtraMinigamePathLenght,
// endExtraMinigamePathLenght, startMinigameTrigger; the enemy counts come from LevelConfig.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"
#include "game/core/IHurtboxResponder.h"
#include "game/level/CubeMultiplier.h"

#include <cstdint>
#include <vector>

namespace game {

class LevelConfig;
class EnemyController;
class BossController;
class PoseDriver;

class FinalMinigame : public engine::Component, public IHurtboxResponder {
public:
    int32_t numberOfSmallEnemies = 0;
    int32_t numberOfBigEnemies = 0;
    engine::TemplateRef multiplierPrefab;
    float multiplierStepDistance = 0.0f;
    engine::Handle<engine::Spline> minigamePath;
    engine::TemplateRef enemySmallPrefab;
    engine::TemplateRef enemyBigPrefab;
    engine::TemplateRef enemyBossPrefab;
    engine::TemplateRef bossPlatformPrefab;
    float beginExtraMinigamePathLenght = 0.0f;
    float endExtraMinigamePathLenght = 0.0f;
    engine::ObjectHandle startMinigameTrigger;
    std::vector<engine::Handle<CubeMultiplier>> multipliers;  // walking order
    int32_t currentMultiplierCounter = 0;

    // Spawned by the layout, for the state report and tests.
    std::vector<engine::Handle<EnemyController>> spawnedEnemies;  // cube order
    engine::Handle<BossController> boss;
    engine::ObjectHandle bossPlatform;

    static constexpr float kRootDrop = 0.36f;      // the walk lies this much below the last segment's end
    static constexpr float kStandHeight = 0.35f;   // enemies and the boss stand this high
    static constexpr float kBossShortOfEnd = 0.2f;  // the boss stands this far before the walk's end
    // Frames from the layout's to the first character's copy: the level's third frame.
    static constexpr uint64_t kCharacterDelayFrames = 2;
    // During the walk: characters this many cubes ahead of the next one to reach are near.
    static constexpr int32_t kNearCubes = 3;
    // Far characters are posed once every this many frames.
    static constexpr int kFarPoseFrames = 4;

    bool isMinigameStarted() const { return isMinigame; }
    // Whether every character of the walk (the enemies and the boss) has been copied in.
    bool charactersSpawned() const { return nextCharacter_ >= characterCount_; }

    void OnCreate() override;
    void OnUpdate() override;

    void GetHitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;
    void TriggerExitBy(Hitbox& hitbox, Hurtbox& hurtbox) override;

    // The hue of cube i: frac(i / small), or frac(i / (small + big)) when there are no small
    // enemies; 0 with no enemies at all.
    static float CubeHue(int32_t i, int32_t small, int32_t big);
    // The level of the enemy on cube i.
    static int32_t EnemyLevel(int32_t i, int32_t small);

    static void Describe(engine::TypeBuilder<FinalMinigame>& t) {
        t.Field("multiplierPrefab", &FinalMinigame::multiplierPrefab)
            .Field("multiplierStepDistance", &FinalMinigame::multiplierStepDistance)
            .Field("minigamePath", &FinalMinigame::minigamePath)
            .Field("enemySmallPrefab", &FinalMinigame::enemySmallPrefab)
            .Field("enemyBigPrefab", &FinalMinigame::enemyBigPrefab)
            .Field("enemyBossPrefab", &FinalMinigame::enemyBossPrefab)
            .Field("bossPlatformPrefab", &FinalMinigame::bossPlatformPrefab)
            .Field("beginExtraMinigamePathLenght", &FinalMinigame::beginExtraMinigamePathLenght)
            .Field("endExtraMinigamePathLenght", &FinalMinigame::endExtraMinigamePathLenght)
            .Field("startMinigameTrigger", &FinalMinigame::startMinigameTrigger);
    }

private:
    void SetupFinalMinigame(LevelConfig* levelConfig);
    void SetupMinigame();
    engine::Object* SpawnMultiplier(int32_t i);
    // The walk's end point, the boss's place and his platform.
    void LayOutBossEnd();
    // Copies in the next character (the enemy of the next cube, then the boss), asleep
    // until the walk begins.
    void SpawnNextCharacter();
    void SpawnEnemy(int32_t i, engine::Object& multiplier);
    void SpawnBoss();
    // A copy of `prefab` under the root at local `position`, turned to face back along the
    // walk (180° about its own up axis).
    engine::Object* SpawnFacingTheWalk(const engine::TemplateRef& prefab, const engine::Vec3& position);
    // Pose and hurt box of one character on (the walk) or off.
    static void SetCharacterAwake(EnemyController& character, bool awake);
    void SetCharactersAwake(bool awake);
    // During the walk: near characters posed by their drivers, far ones every few frames.
    void PoseCharacters();

    bool isMinigame = false;
    std::vector<engine::ObjectHandle> cubes_;  // spawn order, for the enemies standing on them
    engine::Vec3 bossPlace_{0.0f};               // local to the root
    std::size_t characterCount_ = 0;             // cubes + the boss, once laid out
    std::size_t nextCharacter_ = 0;
    uint64_t firstCharacterFrame_ = 0;
    // The characters' pose drivers, found at their copy: an enemy's by its cube, the boss's.
    std::vector<engine::Handle<PoseDriver>> enemyDrivers_;
    engine::Handle<PoseDriver> bossDriver_;
    int farFrame_ = 0;       // frames since the far characters were last posed
    float farSeconds_ = 0.0f;  // game time since then
};

}  // namespace game
