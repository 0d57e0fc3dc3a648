// The final minigame from the real template, laid out beyond a straight last segment: the
// root's placement, the path, the cubes with their values and colours, the enemies and their
// levels (copied in one a frame after the layout, asleep), the boss on his platform, and the
// cubes reached as the player walks.
#include "game/level/FinalMinigame.h"

#include "tests/game/character/EnemyFixture.h"
#include "engine/render/MeshRenderer.h"
#include "game/character/BossController.h"
#include "game/character/EnemyController.h"
#include "game/character/PoseDriver.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/level/CubeMultiplier.h"
#include "game/track/PathSegment.h"
#include "game/session/Session.h"
#include "game/track/SplinesManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using game::FinalMinigame;

namespace {

// A path of two straight segments along +z, the last one ending at (2, 3, 20), and the
// minigame template laid out for `small` + `big` enemies; `walker` stands in for the player.
struct MinigameRig {
    // Owns the world that the three pointers below point into, so none of them may be used after
    // the rig is gone.
    test::EnemyWorld w;
    FinalMinigame* minigame = nullptr;
    game::LevelConfig* config = nullptr;
    engine::Object* walker = nullptr;  // stands in for the player

    // `bringCharacters`: run frames until the walk's characters are all in (they come one a
    // frame after the level's start frames).
    MinigameRig(int small, int big, bool bringCharacters = true) {
        engine::World& world = w.reg.world;
        world.BeginLoad();
        engine::Object& level = world.CreateObject("Level");
        config = &level.AddComponent<game::LevelConfig>();
        // The counts are set before OnLevelGenerated is raised, because the layout is built from
        // them: `small` + `big` is the number of cubes and of enemies.
        config->numberOfSmallEnemies = small;
        config->numberOfBigEnemies = big;
        engine::Object& path = world.CreateObject("Path", &level);
        path.AddComponent<game::SplinesManager>();
        engine::Object& s0 = world.CreateObject("Segment0", &path);
        // The two segments share the point (2, 3, 10), so the path has no gap, and its far end (2,
        // 3, 20) is what the expected root position is worked out from.
        s0.AddComponent<engine::Spline>().SetLocalPoints({{2, 3, 0}, {2, 3, 10}});
        s0.AddComponent<game::PathSegment>();
        engine::Object& s1 = world.CreateObject("Segment1", &path);
        s1.AddComponent<engine::Spline>().SetLocalPoints({{2, 3, 10}, {2, 3, 20}});
        s1.AddComponent<game::PathSegment>();
        world.EndLoad();
        const engine::Object* t = w.library.Template("templates/final_minigame");
        EXPECT_NE(t, nullptr);
        minigame = world.Instantiate(*t, &level).GetComponent<FinalMinigame>();
        walker = &world.CreateObject("Walker");
        // The walker is registered as the session's player before the first frame runs; tests then
        // move it by hand to make progress along the walk.
        world.Service<game::Session>().player = walker->handle();
        game::GameEvents::OnLevelGenerated.Raise(config);
        engine::RunFrame(world, test::kDt);
        // The cap of 100 frames keeps a spawn that never finishes from hanging the test; the
        // tests' own counts then fail instead. With `bringCharacters` false the loop body never
        // runs, which leaves the rig exactly one frame after the event.
        for (int i = 0; bringCharacters && i < 100 && !minigame->charactersSpawned(); ++i) engine::RunFrame(world, test::kDt);
    }
    engine::Vec3 Local(const engine::Object& o) const { return o.transform().localPosition(); }
};

// The tolerance applies to the distance between the points, not to each axis, and the message
// prints both because a bare length would not show which way they differ.
void ExpectNear(engine::Vec3 a, engine::Vec3 b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Alpha is checked against 1 exactly and b's alpha is ignored; the other channels get a tolerance
// for the HSV conversion's rounding.
void ExpectColor(engine::Color a, engine::Color b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
    EXPECT_EQ(a.a, 1.0f);
}

}  // namespace

TEST(FinalMinigame, TheRootLiesBeyondTheLastSegmentsEndAndThePathStartsThere) {
    MinigameRig r(3, 2);
    // The distances come from the template instance, so changing them there does not break the
    // expectations. The height offsets, such as 0.36, are literals and have to be changed here
    // too.
    const float begin = r.minigame->beginExtraMinigamePathLenght, step = r.minigame->multiplierStepDistance;
    const float end = r.minigame->endExtraMinigamePathLenght;
    ASSERT_GT(begin, 0.0f);
    ExpectNear(r.minigame->transform().position(), {2, 3 - 0.36f, 20 + begin}, "root");
    EXPECT_NEAR(glm::dot(r.minigame->transform().forward(), engine::Vec3(0, 0, 1)), 1.0f, 1e-5f);

    const engine::Spline& path = *r.minigame->minigamePath;
    ASSERT_EQ(path.pointCount(), 7u);  // start, five cubes, the boss point
    // Points are local to the root, which sits at the first cube. The start is therefore at
    // -begin, and in world space 20 + begin - begin = 20, the end of the last segment.
    ExpectNear(path.GetLocalPoint(0), {0, 0, -begin}, "start");
    for (int i = 0; i < 5; ++i) ExpectNear(path.GetLocalPoint(i + 1), {0, 0, step * float(i)}, "cube point");
    ExpectNear(path.GetLocalPoint(6), {0, 0, 4 * step + end}, "boss point");
    ExpectNear(path.GetPoint(0), {2, 2.64f, 20}, "the walk starts at the segment's end, 0.36 lower");
    EXPECT_NEAR(r.Local(*r.minigame->startMinigameTrigger).z, -begin, 1e-5f);
}

TEST(FinalMinigame, ThreeSmallAndTwoBigEnemiesGiveRisingValuesColoursAndLevels) {
    MinigameRig r(3, 2);
    ASSERT_EQ(r.minigame->multipliers.size(), 5u);
    ASSERT_EQ(r.minigame->spawnedEnemies.size(), 5u);
    const float values[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
    const char* texts[] = {"x1", "x1.1", "x1.2", "x1.3", "x1.4"};
    // The hues repeat after as many cubes as there are small enemies: with three, cube 3 is back
    // at 0 and cube 4 has 1/3, although there are two big enemies.
    const float hues[] = {0.0f, 1.0f / 3, 2.0f / 3, 0.0f, 1.0f / 3};
    // The expected levels climb by 10 up to the first big enemy and by 20 between the big ones:
    // 10, 20, 30, then 50. The first is 1, where that row would give 0.
    const int levels[] = {1, 10, 20, 30, 50};
    const char* kinds[] = {"EnemySmall", "EnemySmall", "EnemySmall", "EnemyBig", "EnemyBig"};
    const float step = r.minigame->multiplierStepDistance;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        game::CubeMultiplier& cube = *r.minigame->multipliers[i];
        EXPECT_FLOAT_EQ(cube.multiplierValue, values[i]);
        EXPECT_EQ(cube.multiplierTextLeft->text, texts[i]);
        EXPECT_EQ(cube.multiplierTextRight->text, texts[i]);
        ExpectColor(cube.cube->propertyBlock().at("_BaseColor"), engine::math::HSVToRGB(hues[i], 1, 1));
        ExpectNear(r.Local(cube.object()), {0, 0, step * float(i)}, "cube");

        game::EnemyController& enemy = *r.minigame->spawnedEnemies[i];
        EXPECT_EQ(enemy.Level(), levels[i]);
        EXPECT_EQ(enemy.levelText->text, std::to_string(levels[i]) + " lv.");
        EXPECT_EQ(enemy.object().name(), kinds[i]);
        ExpectNear(r.Local(enemy.object()), {0, 0.35f, step * float(i)}, "enemy");
        // Both vectors have unit length, so a dot product of -1 means exactly opposite directions.
        EXPECT_NEAR(glm::dot(enemy.transform().forward(), r.minigame->transform().forward()), -1.0f, 1e-5f)
            << "he faces the walk";
    }
}

TEST(FinalMinigame, TheBossWaitsShortOfTheWalksEndOnHisPlatform) {
    MinigameRig r(3, 2);
    game::BossController* boss = r.minigame->boss.Get();
    ASSERT_NE(boss, nullptr);
    // Index 6 is the boss point for five enemies (start, five cubes, boss); other counts in the
    // rig would move it.
    const engine::Vec3 end = r.minigame->minigamePath->GetLocalPoint(6);
    ExpectNear(r.Local(boss->object()), end + engine::Vec3(0, 0.35f, -0.2f), "boss");
    EXPECT_NEAR(glm::dot(boss->transform().forward(), r.minigame->transform().forward()), -1.0f, 1e-5f);
    const engine::Object* platform = r.minigame->bossPlatform.Get();
    ASSERT_NE(platform, nullptr);
    // The prefab's own local position serves as the offset from the boss. It is added in world
    // axes, so the boss's half turn towards the player does not turn it.
    const engine::Vec3 offset = r.minigame->bossPlatformPrefab.get()->transform().localPosition();
    ExpectNear(platform->transform().position(), boss->transform().position() + offset, "platform");
}

TEST(FinalMinigame, WithoutSmallEnemiesTheBigOnesStartAtOneAndTheHuesGoRoundAllOfThem) {
    MinigameRig r(0, 2);
    ASSERT_EQ(r.minigame->spawnedEnemies.size(), 2u);
    EXPECT_EQ(r.minigame->spawnedEnemies[0]->Level(), 1);
    EXPECT_EQ(r.minigame->spawnedEnemies[1]->Level(), 20);
    ExpectColor(r.minigame->multipliers[0]->cube->propertyBlock().at("_BaseColor"), engine::math::HSVToRGB(0.0f, 1, 1));
    // With no small enemies the big ones set the round: the second of two gets 1/2.
    ExpectColor(r.minigame->multipliers[1]->cube->propertyBlock().at("_BaseColor"), engine::math::HSVToRGB(0.5f, 1, 1));

    struct Case { int i, small, big; float hue; };
    // With 10 small enemies, cube 11 is one past a full round, so 1/10; cube 3 of four big ones
    // gives 3/4. The last case has no enemies at all and must yield 0 rather than divide by zero.
    const Case cases[] = {{0, 10, 5, 0.0f}, {11, 10, 5, 0.1f}, {3, 0, 4, 0.75f}, {0, 0, 0, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(FinalMinigame::CubeHue(c.i, c.small, c.big), c.hue, 1e-6f) << c.i;
}

TEST(FinalMinigame, WithoutEnemiesOnlyTheBossPointFollowsTheStart) {
    MinigameRig r(0, 0);
    EXPECT_TRUE(r.minigame->multipliers.empty());
    EXPECT_TRUE(r.minigame->spawnedEnemies.empty());
    ASSERT_EQ(r.minigame->minigamePath->pointCount(), 2u);
    const float begin = r.minigame->beginExtraMinigamePathLenght, end = r.minigame->endExtraMinigamePathLenght;
    // Without a last cube to measure from, the boss point lies `end` beyond the start, hence
    // -begin + end.
    ExpectNear(r.minigame->minigamePath->GetLocalPoint(1), {0, 0, -begin + end}, "boss point");
    EXPECT_TRUE(r.minigame->boss);
}

TEST(FinalMinigame, CubesAreReachedInOrderOnePerFrameOnceTheyAreNoLongerAhead) {
    MinigameRig r(3, 0);
    // The confetti object being active is taken as the sign that a cube was reached.
    auto reached = [&](int i) { return r.minigame->multipliers[i]->confettiFuntain->activeSelf(); };
    const engine::Vec3 cube1 = r.minigame->multipliers[1]->transform().position();
    // Before the start nothing is marked, even past the cubes.
    r.walker->transform().SetPosition(cube1 + engine::Vec3(0, 0, 1));
    r.w.Run(0.1f);
    EXPECT_EQ(r.minigame->currentMultiplierCounter, 0);

    game::Hitbox& hitbox = r.w.reg.world.CreateObject("Hitbox").AddComponent<game::Hitbox>();
    // Calling GetHitBy with the trigger's own hurt box stands in for a physics contact and starts
    // the walk, so no colliders need to meet.
    r.minigame->GetHitBy(hitbox, *r.minigame->startMinigameTrigger->GetComponent<game::Hurtbox>());
    EXPECT_TRUE(r.minigame->isMinigameStarted());
    engine::RunFrame(r.w.reg.world, test::kDt);
    EXPECT_EQ(r.minigame->currentMultiplierCounter, 1) << "two cubes passed: the second waits a frame";
    EXPECT_TRUE(reached(0));
    EXPECT_FALSE(reached(1));
    engine::RunFrame(r.w.reg.world, test::kDt);
    EXPECT_EQ(r.minigame->currentMultiplierCounter, 2);
    // A reached cube loses its hue and turns white.
    EXPECT_EQ(r.minigame->multipliers[1]->cube->propertyBlock().at("_BaseColor"), engine::Color(1, 1, 1, 1));

    // Level with cube 2 (dot product 0) reaches it; a hair before does not.
    const engine::Vec3 cube2 = r.minigame->multipliers[2]->transform().position();
    r.walker->transform().SetPosition(cube2 - engine::Vec3(0, 0, 0.01f));
    // Several frames pass here, so the cube staying unreached cannot be put down to the
    // one-per-frame delay.
    r.w.Run(0.1f);
    EXPECT_FALSE(reached(2));
    // The half unit sideways is at right angles to the walk, so the dot product stays 0: being off
    // the centre line does not stop a cube from counting.
    r.walker->transform().SetPosition(cube2 + engine::Vec3(0.5f, 0, 0));
    engine::RunFrame(r.w.reg.world, test::kDt);
    EXPECT_TRUE(reached(2));
    EXPECT_EQ(r.minigame->currentMultiplierCounter, 3);
}

TEST(FinalMinigame, TheCharactersComeOneAFrameAfterTheStartFramesAsleepAndAllAtOnceForAnEarlyWalk) {
    MinigameRig r(3, 1, false);
    game::FinalMinigame& m = *r.minigame;
    engine::World& world = r.w.reg.world;
    // Enemies and boss are counted together, so the full number here is 3 + 1 + 1 = 5.
    auto characters = [&] { return m.spawnedEnemies.size() + (m.boss ? 1 : 0); };
    ASSERT_EQ(m.minigamePath->pointCount(), 6u) << "the walk is laid out at once";
    EXPECT_TRUE(m.bossPlatform) << "and the boss's platform stands";
    EXPECT_EQ(characters(), 0u) << "the level's second frame copies no character";
    engine::RunFrame(world, test::kDt);
    EXPECT_EQ(characters(), 1u) << "the third copies the first";
    engine::RunFrame(world, test::kDt);
    EXPECT_EQ(characters(), 2u);
    for (auto& e : m.spawnedEnemies) {
        EXPECT_FALSE(e->GetComponentInChildren<game::PoseDriver>(true)->enabled()) << "standing still";
        EXPECT_FALSE(e->hurtbox->object().activeSelf()) << "no hurt box before the walk";
    }
    // The walk begins with two characters still to come: they come at once, awake.
    game::Hitbox& hitbox = world.CreateObject("Hitbox").AddComponent<game::Hitbox>();
    // Two of the five are in by now. The call itself has to bring the rest, since no frame runs
    // before the checks below.
    m.GetHitBy(hitbox, *m.startMinigameTrigger->GetComponent<game::Hurtbox>());
    EXPECT_TRUE(m.charactersSpawned());
    ASSERT_EQ(m.spawnedEnemies.size(), 4u);
    ASSERT_TRUE(m.boss);
    for (auto& e : m.spawnedEnemies) EXPECT_TRUE(e->hurtbox->object().activeSelf());
    EXPECT_TRUE(m.boss->GetComponentInChildren<game::PoseDriver>(true)->enabled());
    // The enemy at index 3 is the big one, and coming early must not change his level: 30, the
    // same as in the walk with two big enemies.
    EXPECT_EQ(m.spawnedEnemies[3]->Level(), 30);
    engine::RunFrame(world, test::kDt);
    // A further frame shows that the frame-by-frame spawning has stopped and copies nobody twice.
    EXPECT_EQ(characters(), 5u) << "and no more after them";
}

TEST(CubeMultiplier, ValuesReadWithoutTrailingZeros) {
    struct Case { float value; const char* text; };
    // 14 * 0.1f + 1 is computed in float and need not equal 2.4 exactly, so the text has to be
    // rounded; whole values drop the decimal point as well.
    const Case cases[] = {{1.0f, "x1"}, {1.1f, "x1.1"}, {1.9f, "x1.9"}, {2.0f, "x2"}, {14 * 0.1f + 1, "x2.4"}};
    for (const Case& c : cases) EXPECT_EQ(game::CubeMultiplier::MultiplierText(c.value), c.text);
}
