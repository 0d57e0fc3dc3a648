/*
 * Lays out the final walk when a level is generated and then runs it. Setup places the root beyond
 * the track's end and builds the cubes, the path and the boss platform in one call, while the
 * enemies and the boss follow later, one per update. A hit on the trigger spawns whoever is still
 * due, wakes them all and sets isMinigame. From then on OnUpdate poses the characters and marks
 * the cubes in order, with currentMultiplierCounter steering both.
 */
#include "game/level/FinalMinigame.h"

#include "engine/scene/Object.h"
#include "engine/scene/World.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/character/PoseDriver.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/session/Session.h"
#include "game/track/SegmentRegistry.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
const engine::Vec3 kForward{0.0f, 0.0f, 1.0f};
const engine::Vec3 kUp{0.0f, 1.0f, 0.0f};
}  // namespace

void FinalMinigame::OnCreate() {
    Listen(GameEvents::OnLevelGenerated, &FinalMinigame::SetupFinalMinigame);
}

float FinalMinigame::CubeHue(int32_t i, int32_t small, int32_t big) {
    // The divisor of the colour wheel: the small enemies, or every enemy when there are none
    // (a division by zero otherwise).
    const int32_t divisor = small > 0 ? small : small + big;
    if (divisor <= 0) return 0.0f;
    // Only the fraction is kept, so cubes past the divisor go round the wheel again: with 4 small
    // enemies, cube 5 gives 1.25 and so hue 0.25, the same as cube 1.
    float h = static_cast<float>(i) / static_cast<float>(divisor);
    return h - std::floor(h);
}

// Small enemies climb by 10 from a floor of 1: 1, 10, 20. Big ones gain a further 10 for each
// place past the first big one, so with 3 small enemies, indices 3, 4 and 5 get 30, 50 and 70.
int32_t FinalMinigame::EnemyLevel(int32_t i, int32_t small) {
    const int32_t base = std::max(i * 10, 1);
    return i < small ? base : base + (i - small) * 10;
}

// ---------------------------------------------------------------- layout

void FinalMinigame::SetupFinalMinigame(LevelConfig* levelConfig) {
    if (levelConfig) {
        numberOfSmallEnemies = levelConfig->numberOfSmallEnemies;
        numberOfBigEnemies = levelConfig->numberOfBigEnemies;
    }
    if (engine::Spline* last = world().Service<SegmentRegistry>().GetLastSpline()) {
        const engine::SplineSample end = last->EvaluateExact(1.0);
        engine::Transform& root = transform();
        // The rotation has to be set before the position, because root.forward() on the next line
        // reads it. Without a last spline the root stays where it is.
        root.SetRotation(end.rotation);
        root.SetPosition(end.position + root.forward() * beginExtraMinigamePathLenght - kUp * kRootDrop);
    }
    SetupMinigame();
}

void FinalMinigame::SetupMinigame() {
    engine::Spline* path = minigamePath.Get();
    const engine::Vec3 start = kForward * -beginExtraMinigamePathLenght;
    // The root was pushed forward by this same length, so the path's first point falls back to the
    // track's end, lower by kRootDrop.
    if (path) path->SetLocalPoint(0, start);
    if (engine::Object* trigger = startMinigameTrigger.Get()) {
        engine::Vec3 p = trigger->transform().localPosition();
        trigger->transform().SetLocalPosition({p.x, p.y, start.z});
    }
    const int32_t n = std::max(numberOfSmallEnemies, 0) + std::max(numberOfBigEnemies, 0);
    cubes_.clear();
    enemyDrivers_.clear();
    for (int32_t i = 0; i < n; ++i) {
        engine::Object* cube = SpawnMultiplier(i);
        if (!cube) break;  // no cube template: nothing to stand on
        // Point 0 is the start of the walk, so cube i owns point i + 1.
        if (path) path->SetLocalPoint(static_cast<std::size_t>(i) + 1, cube->transform().localPosition());
        cubes_.emplace_back(*cube);
    }
    // Extends the path from its last point, so it has to run after the cubes have set theirs and
    // before the length is measured.
    LayOutBossEnd();
    if (path) path->Length();  // builds the arc-length table the walk reads
    // One character for each cube actually made, plus the boss.
    characterCount_ = cubes_.size() + 1;
    nextCharacter_ = 0;
    firstCharacterFrame_ = world().time().frameCount + kCharacterDelayFrames;
}

// Switches the pose driver and the hurt box's object, leaving the character's own object alone. A
// character lacking either part just skips it.
void FinalMinigame::SetCharacterAwake(EnemyController& character, bool awake) {
    if (PoseDriver* pose = character.GetComponentInChildren<PoseDriver>(true)) pose->SetEnabled(awake);
    if (Hurtbox* box = character.hurtbox.Get()) box->object().SetActive(awake);
}

void FinalMinigame::SetCharactersAwake(bool awake) {
    for (auto& e : spawnedEnemies)
        if (EnemyController* enemy = e.Get()) SetCharacterAwake(*enemy, awake);
    if (BossController* b = boss.Get()) SetCharacterAwake(*b, awake);
}

void FinalMinigame::SpawnNextCharacter() {
    if (charactersSpawned()) return;
    // The index moves on before anything is spawned, so a spawn that fails is not tried again and
    // the catch-up loop in GetHitBy keeps advancing.
    const std::size_t i = nextCharacter_++;
    if (i < cubes_.size()) {
        // SpawnEnemy returns nothing, so growth of the list is what tells whether an enemy was
        // added.
        const std::size_t before = spawnedEnemies.size();
        if (engine::Object* cube = cubes_[i].Get()) SpawnEnemy(static_cast<int32_t>(i), *cube);
        engine::Handle<PoseDriver> driver;
        if (spawnedEnemies.size() > before)
            if (EnemyController* enemy = spawnedEnemies.back().Get()) {
                // Characters made before the walk begins start asleep, and GetHitBy wakes them.
                SetCharacterAwake(*enemy, isMinigame);
                driver = enemy->GetComponentInChildren<PoseDriver>(true);
            }
        // An empty handle is stored when no enemy came, so that entry i keeps belonging to cube i,
        // as PoseCharacters assumes.
        enemyDrivers_.push_back(driver);
    } else {
        SpawnBoss();
        if (BossController* b = boss.Get()) {
            SetCharacterAwake(*b, isMinigame);
            bossDriver_ = b->GetComponentInChildren<PoseDriver>(true);
        }
    }
}

engine::Object* FinalMinigame::SpawnMultiplier(int32_t i) {
    const engine::Object* prefab = multiplierPrefab.get();
    if (!prefab) return nullptr;
    engine::Object& cube = world().Instantiate(*prefab, &object());
    cube.transform().SetLocalPosition(kForward * (multiplierStepDistance * static_cast<float>(i)));
    const float hue = CubeHue(i, numberOfSmallEnemies, numberOfBigEnemies);
    if (CubeMultiplier* m = cube.GetComponent<CubeMultiplier>()) {
        // Values rise by 0.1 from 1: cube 0 shows 1, cube 3 shows 1.3.
        m->SetupMultiplier(static_cast<float>(i) * 0.1f + 1.0f, engine::math::HSVToRGB(hue, 1.0f, 1.0f));
        multipliers.emplace_back(m);
    }
    return &cube;
}

engine::Object* FinalMinigame::SpawnFacingTheWalk(const engine::TemplateRef& prefab, const engine::Vec3& position) {
    const engine::Object* source = prefab.get();
    if (!source) return nullptr;
    engine::Object& copy = world().Instantiate(*source, &object());
    engine::Transform& t = copy.transform();
    t.SetLocalPosition(position);
    // The half turn is applied on top of the template's own rotation, so the authored orientation
    // is kept and reversed.
    t.SetLocalRotation(t.localRotation() * engine::math::Euler(0.0f, 180.0f, 0.0f));
    return &copy;
}

void FinalMinigame::SpawnEnemy(int32_t i, engine::Object& multiplier) {
    const bool small = i < numberOfSmallEnemies;
    engine::Object* copy = SpawnFacingTheWalk(small ? enemySmallPrefab : enemyBigPrefab,
                                              multiplier.transform().localPosition() + kUp * kStandHeight);
    EnemyController* enemy = copy ? copy->GetComponent<EnemyController>() : nullptr;
    if (!enemy) return;
    const int32_t level = EnemyLevel(i, numberOfSmallEnemies);
    enemy->SetLevel(level);
    enemy->UpdateVisibleLevel(level, true);
    spawnedEnemies.emplace_back(enemy);
}

void FinalMinigame::LayOutBossEnd() {
    engine::Spline* path = minigamePath.Get();
    // An absent or empty path makes the end count from the root's origin.
    engine::Vec3 end = path && path->pointCount() > 0 ? path->GetLocalPoint(path->pointCount() - 1) : engine::Vec3(0.0f);
    end += kForward * endExtraMinigamePathLenght;
    if (path) path->SetLocalPoint(path->pointCount(), end);
    // Kept in local space for SpawnBoss, which runs in a later step.
    bossPlace_ = end + kUp * kStandHeight - kForward * kBossShortOfEnd;
    if (const engine::Object* platform = bossPlatformPrefab.get()) {
        engine::Object& p = world().Instantiate(*platform, &object());
        // The platform's authored local position serves as an offset, added in world axes after
        // the boss's place is converted to world space.
        p.transform().SetPosition(transform().TransformPoint(bossPlace_) + platform->transform().localPosition());
        bossPlatform = p.handle();
    }
}

void FinalMinigame::SpawnBoss() {
    engine::Object* copy = SpawnFacingTheWalk(enemyBossPrefab, bossPlace_);
    if (copy) boss = copy->GetComponent<BossController>();
}

// ---------------------------------------------------------------- the walk

void FinalMinigame::GetHitBy(Hitbox&, Hurtbox&) {
    // Runs on the first hit only. Spawning comes before waking because SetCharactersAwake reaches
    // only characters that already exist.
    if (!isMinigame) {
        while (!charactersSpawned()) SpawnNextCharacter();
        SetCharactersAwake(true);
    }
    isMinigame = true;
    if (!GameEvents::OnFinalMinigameTriggered.empty()) GameEvents::OnFinalMinigameTriggered.Raise(this);
}

void FinalMinigame::TriggerExitBy(Hitbox&, Hurtbox&) {}

// Characters on cubes below nearEnd, passed ones included, have their driver enabled. Those
// further on have it disabled and are stepped by hand every kFarPoseFrames updates with all the
// time gathered since the last step, so their animation keeps pace at a lower rate.
void FinalMinigame::PoseCharacters() {
    farSeconds_ += world().time().deltaTime;
    const bool poseFar = ++farFrame_ >= kFarPoseFrames;
    const int32_t nearEnd = currentMultiplierCounter + kNearCubes;
    auto pose = [&](PoseDriver* driver, int32_t cube) {
        if (!driver) return;
        const bool nearNow = cube < nearEnd;
        driver->SetEnabled(nearNow);
        if (!nearNow && poseFar) driver->Step(farSeconds_);
    };
    for (std::size_t i = 0; i < enemyDrivers_.size(); ++i) pose(enemyDrivers_[i].Get(), static_cast<int32_t>(i));
    // The boss counts as standing one place after the last cube.
    pose(bossDriver_.Get(), static_cast<int32_t>(cubes_.size()));
    if (poseFar) {
        farFrame_ = 0;
        farSeconds_ = 0.0f;
    }
}

void FinalMinigame::OnUpdate() {
    if (!charactersSpawned() && world().time().frameCount >= firstCharacterFrame_) SpawnNextCharacter();
    if (isMinigame) PoseCharacters();
    if (!isMinigame || currentMultiplierCounter >= static_cast<int32_t>(multipliers.size())) return;
    const engine::Object* p = world().Service<Session>().player.Get();
    if (!p) return;
    CubeMultiplier* cube = multipliers[static_cast<std::size_t>(currentMultiplierCounter)].Get();
    if (!cube) {
        ++currentMultiplierCounter;  // destroyed: nothing to mark
        return;
    }
    const engine::Transform& pt = p->transform();
    // The dot product is the cube's distance ahead along the player's facing. Facing +z, a player
    // at z 9 with the cube at z 10 gets 1 and waits; at z 10 it is 0 and the cube is marked. At
    // most one cube is marked per update.
    if (glm::dot(pt.forward(), cube->transform().position() - pt.position()) <= 0.0f) {
        cube->MultiplierReached();
        ++currentMultiplierCounter;
    }
}

}  // namespace game
