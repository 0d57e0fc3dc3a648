// Muscle growth: the growth line, the bones' share of full scale, and what each driver sets
// on the level updates it hears.
#include "game/player/PlayerMuscleController.h"
#include "game/player/PlayerMuscleControllerLvlup.h"

#include "engine/render/SkinnedBody.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "support/PlayerParts.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

using game::PlayerMuscle;
using game::PlayerMuscleControllerBase;
using game::PlayerMuscleControllerLvlup;

// Growth is (level - 1) / (cap / 2 - 1), held between 0 and 1, so it is full at half the cap.
// Level 15 with cap 60 gives 14 / 29. The half is not rounded: cap 3 gives 1.5, so level 2 is
// already past full. From cap 2 downwards the divisor is zero or negative, and the growth is 0.
TEST(PlayerMuscles, TheGrowthLine) {
    const struct {
        int level, cap;
        float growth;
    } cases[] = {
        {0, 100, 0.0f},  {1, 100, 0.0f},         {25, 100, 24.0f / 49.0f}, {50, 100, 1.0f},
        {51, 100, 1.0f}, {1000000, 100, 1.0f},   {-7, 100, 0.0f},          {15, 60, 14.0f / 29.0f}, {30, 60, 1.0f},
        {2, 3, 1.0f},    // the smallest cap that grows: full at level 1.5
        {9, 2, 0.0f},    {9, 1, 0.0f},           {9, 0, 0.0f},              {9, -40, 0.0f},  // no line: no growth
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PlayerMuscleControllerBase::NormalizedMuscleAmount(c.level, c.cap), c.growth)
            << "level " << c.level << ", cap " << c.cap;
}

// The share is 0.6 + 0.4 × growth / divider, with the quotient held at 1. Growth 0.25 with divider
// 0.5 gives 0.6 + 0.4 × 0.5 = 0.8. A divider of zero or below would give no usable quotient, so
// the bones keep their smallest share.
TEST(PlayerMuscles, TheBonesShareOfFullScale) {
    const struct {
        float growth, divider, t;
    } cases[] = {
        {0.0f, 1.0f, 0.6f},  {0.5f, 1.0f, 0.8f},  {1.0f, 1.0f, 1.0f},
        {0.25f, 0.5f, 0.8f}, {0.5f, 0.5f, 1.0f},  {1.0f, 0.5f, 1.0f},  // full from growth 0.5 on
        {0.7f, 0.0f, 0.6f},  {0.7f, -1.0f, 0.6f},                      // no line: the bones stay at 0.6
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PlayerMuscleControllerLvlup::BoneScaleFactor(c.growth, c.divider), c.t)
            << "growth " << c.growth << ", divider " << c.divider;
}

namespace {

// A player with a torso and two muscle bones below him, and the driver `D` on a child.
template <class D> struct Rig {
    testsupport::TestSession reg;
    engine::Object* root = nullptr;
    engine::Object* torso = nullptr;
    engine::Object* biceps = nullptr;
    engine::Object* glute = nullptr;
    engine::SkinnedBody* body = nullptr;
    D* driver = nullptr;

    Rig() {
        engine::World& w = reg.world;
        w.BeginLoad();
        root = &w.CreateObject("Player");
        // The player's components go on the root, above the model that carries the driver, because
        // the driver finds its player by searching upwards.
        testsupport::AddPlayerParts(*root);
        engine::Object& model = w.CreateObject("Model", root);
        torso = &w.CreateObject("Spine", &model);
        biceps = &w.CreateObject("Biceps", torso);
        glute = &w.CreateObject("Glute", &model);
        body = &w.CreateObject("Body", &model).AddComponent<engine::SkinnedBody>();
        body->meshName = "sphere";
        // One shape is enough: the blend-shape driver writes to index 0, which has to exist.
        body->shapes = {{"swell", {1.3f, 1.1f, 1.3f}}};
        driver = &model.AddComponent<D>();
        // The body scales by 1 + 0.5 × growth and the torso by 1 + 0.2 × growth. The two limits
        // differ so that a mix-up of them shows.
        driver->maxTransformScale = 1.5f;
        driver->maxTorsoScale = 1.2f;
        driver->torso = torso->handle();
        // Only the bone driver has these fields. The branch is decided at compile time, so the rig
        // also compiles for the blend-shape driver.
        if constexpr (std::is_same_v<D, PlayerMuscleControllerLvlup>) {
            driver->remapMuscleAmountDivider = 0.5f;
            // The y of 4 differs from the 1 of pacca, so the biceps' scale tells which of its two
            // entries was applied last.
            driver->musclesMaxScale.Add(PlayerMuscle::bicipite, {2, 4, 2});
            driver->musclesMaxScale.Add(PlayerMuscle::pacca, {1, 1, 1});
            driver->musclesRef.Add(PlayerMuscle::bicipite, {biceps->handle()});
            // The biceps is listed again under a later muscle: the later one wins.
            driver->musclesRef.Add(PlayerMuscle::pacca, {glute->handle(), biceps->handle()});
        }
        w.EndLoad();
    }
    void Level(int level) { game::GameEvents::OnPlayerUpdateLevel.Raise(level); }
};

}  // namespace

TEST(PlayerMuscles, TheBoneDriverShowsLevelOneAtSetUpAndGrowsTheBodyOnUpdates) {
    Rig<PlayerMuscleControllerLvlup> r;
    EXPECT_EQ(r.driver->player.Get(), r.root) << "the player found above the driver";
    game::LevelConfig config;
    config.playerMaxMusclesLevel = 60;
    game::GameEvents::OnLevelGenerated.Raise(&config);
    EXPECT_EQ(r.driver->playerMaxMusclesLevel, 60);
    // Level one means growth 0, so the bones stand at 0.6 of a full scale of 1 and the body at its
    // plain size, before any level update arrives.
    EXPECT_EQ(r.glute->transform().localScale(), engine::Vec3(0.6f));
    EXPECT_EQ(r.root->transform().localScale(), engine::Vec3(1.0f));

    // With divider 0.5 the factor 0.4 / 0.5 becomes the 0.8 used below. The bones come to about
    // 0.793 and the body to about 1.121.
    r.Level(8);  // growth 7/29, bones at 0.6 + 0.4 × (7/29) / 0.5
    const float g = 7.0f / 29.0f;
    EXPECT_FLOAT_EQ(r.driver->normalizedMuscleAmount, g);
    EXPECT_FLOAT_EQ(r.root->transform().localScale().y, 1.0f + 0.5f * g);
    EXPECT_FLOAT_EQ(r.torso->transform().localScale().x, 1.0f + 0.2f * g);
    EXPECT_FLOAT_EQ(r.glute->transform().localScale().z, 0.6f + 0.8f * g);
    EXPECT_FLOAT_EQ(r.biceps->transform().localScale().y, 0.6f + 0.8f * g) << "pacca was visited last";

    r.Level(16);  // growth 15/29, past the divider: bones full, the body about halfway
    EXPECT_EQ(r.glute->transform().localScale(), engine::Vec3(1.0f));
    EXPECT_FLOAT_EQ(r.root->transform().localScale().x, 1.0f + 0.5f * 15.0f / 29.0f);
    // Level 0 lies below the start of the line, so the growth is held at 0 and does not turn
    // negative, which would shrink the body below its plain size.
    r.Level(0);
    EXPECT_EQ(r.driver->normalizedMuscleAmount, 0.0f);
    EXPECT_EQ(r.root->transform().localScale(), engine::Vec3(1.0f));
    EXPECT_EQ(r.glute->transform().localScale(), engine::Vec3(0.6f));
}

TEST(PlayerMuscles, BeforeTheLevelIsGeneratedTheCapIs100) {
    Rig<PlayerMuscleControllerLvlup> r;
    // OnLevelGenerated has not been raised, so the cap is still the driver's own: 24 / (100 / 2 -
    // 1) = 24 / 49.
    r.Level(25);
    EXPECT_FLOAT_EQ(r.driver->normalizedMuscleAmount, 24.0f / 49.0f);
}

TEST(PlayerMuscles, TheBlendShapeDriverSetsShapeZeroAndLeavesTheBodyAloneAtSetUp) {
    Rig<game::PlayerMuscleController> r;
    r.driver->maxMuscleBlendValue = 80.0f;
    EXPECT_EQ(r.driver->mesh.Get(), r.body) << "the skinned body found below the driver";
    game::LevelConfig config;
    config.playerMaxMusclesLevel = 40;
    game::GameEvents::OnLevelGenerated.Raise(&config);
    EXPECT_EQ(r.body->BlendShapeWeight(0), 0.0f);
    // A scale the driver would not produce itself, so the second set-up below shows whether it
    // writes to the body.
    r.root->transform().SetLocalScale(engine::Vec3(0.9f));  // as authored: untouched by set-up
    game::GameEvents::OnLevelGenerated.Raise(&config);
    EXPECT_EQ(r.root->transform().localScale(), engine::Vec3(0.9f));

    // The weight is the growth times maxMuscleBlendValue: 80 × 10 / 19, about 42.1.
    r.Level(11);  // half the cap is 20: growth 10/19
    EXPECT_FLOAT_EQ(r.driver->musclesAmount, 80.0f * 10.0f / 19.0f);
    EXPECT_FLOAT_EQ(r.body->BlendShapeWeight(0), 80.0f * 10.0f / 19.0f);
    // Going back to level one has to write the zero weight, not just skip the update because there
    // is no growth.
    r.Level(1);
    EXPECT_EQ(r.body->BlendShapeWeight(0), 0.0f);
}
