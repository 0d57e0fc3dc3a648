// Enemies and the boss from the real templates: the label, the knock-back and its timing, the
// respawn, the collapse of the segment under them, and the boss's looks.
#include "game/character/EnemyController.h"

#include "EnemyFixture.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleEffect.h"
#include "game/character/BossController.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::EnemyController;
using Dir = game::Fsm::PunchDir;
using test::EnemyWorld;

namespace {

// The x part pushes to the side, y up and z backwards from the enemy's facing, so an enemy facing
// -z and punched to his right flies towards +z and -x.
const engine::Vec3 kForce{2, 4, 6};

bool Ragdoll(const EnemyController& e) { return e.fsm && e.fsm->isRagdoll(); }
bool LabelShown(const EnemyController& e) { return e.levelText->object().activeSelf(); }
bool EffectShown(const EnemyController& e) { return e.punchHitParticle->activeSelf(); }

std::vector<EnemyController*> touched;
void Touched(EnemyController* enemy) { touched.push_back(enemy); }

}  // namespace

TEST(EnemyController, TheLabelShowsTheLevelFollowedByLvAndTheSkinTakesItsBand) {
    EnemyWorld w;
    // The settings go in before the spawn. Blue starts at level 10, so 12 takes it as the highest
    // threshold not above the level.
    w.reg.asset().enemyDynamicSkinColor = true;
    w.reg.asset().skinColors = {{game::SkinColor::grey, {0.5f, 0.5f, 0.5f, 1}, 0}, {game::SkinColor::blue, {0, 0, 1, 1}, 10}};
    EnemyController& e = w.Spawn("templates/enemy");
    EXPECT_EQ(e.levelText->text, "1 lv.");
    e.SetLevel(12);
    e.UpdateVisibleLevel(12, true);
    EXPECT_EQ(e.levelText->text, "12 lv.");
    EXPECT_EQ(e.skinColorController->currentSkinColor, game::SkinColor::blue);

    w.reg.asset().enemyDynamicSkinColor = false;  // the switch is read at every update
    // Level 3 belongs to the grey band, so a skin that stays blue shows the switch at work, while
    // the label still follows the level.
    e.UpdateVisibleLevel(3, true);
    EXPECT_EQ(e.levelText->text, "3 lv.");
    EXPECT_EQ(e.skinColorController->currentSkinColor, game::SkinColor::blue);
}

TEST(EnemyController, ATouchReportsTheEnemyOnTheBusOnce) {
    EnemyWorld w;
    EnemyController& e = w.Spawn("templates/enemy");
    touched.clear();
    game::GameEvents::OnEnemyGetHit.Add(&Touched);
    game::Hitbox& hitbox = w.reg.world.CreateObject("PlayerHitbox").AddComponent<game::Hitbox>();
    e.hurtbox->GetHitBy(hitbox);
    // The bus outlives the test, so the listener comes off before the assertions: a failing ASSERT
    // returns at once and would leave it subscribed for later tests.
    game::GameEvents::OnEnemyGetHit.Remove(&Touched);
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_EQ(touched[0], &e);
    EXPECT_FALSE(e.hurtbox->object().activeSelf()) << "a one-shot hurt box";
}

TEST(EnemyController, AKnockBackLandsAfterItsDelayAsAFlyingRagdollAndTheEnemyVanishesTwoSecondsLater) {
    EnemyWorld w;
    EnemyController& e = w.Spawn("templates/enemy", {0, 0, 5});
    const engine::Vec3 standing = EnemyWorld::Hips(e);
    // A frame is 1/60 s, so the delay of 0.25 s is 15 frames. The checks stand at 12 frames,
    // before the landing, and at 18, after it.
    e.ReceiveKnockback(Dir::right, kForce, 0.25f);
    w.Run(0.2f);
    EXPECT_FALSE(Ragdoll(e));
    EXPECT_TRUE(LabelShown(e));
    EXPECT_FALSE(EffectShown(e));
    w.Run(0.1f);
    EXPECT_TRUE(Ragdoll(e));
    EXPECT_FALSE(LabelShown(e));
    EXPECT_TRUE(EffectShown(e));
    w.Run(0.5f);
    // Facing -z: backwards is +z, his right is -x.
    const engine::Vec3 flying = EnemyWorld::Hips(e);
    EXPECT_GT(flying.z, standing.z + 1.0f);
    EXPECT_LT(flying.x, standing.x - 0.3f);
    EXPECT_EQ(e.transform().position(), engine::Vec3(0, 0, 5)) << "only the bones fly";
    // Two seconds after the landing is 2.25 s. This run ends at 2.2 s with the enemy still there,
    // and the next 0.1 s passes the mark.
    w.Run(1.4f);
    EXPECT_TRUE(e.object().activeSelf());
    w.Run(0.1f);
    EXPECT_FALSE(e.object().activeSelf());
}

TEST(EnemyController, ARespawnDuringTheDelayCancelsTheKnockBack) {
    EnemyWorld w;
    EnemyController& e = w.Spawn("templates/enemy");
    const engine::Vec3 standing = EnemyWorld::Hips(e);
    e.ReceiveKnockback(Dir::left, kForce, 0.25f);
    w.Run(0.1f);
    e.RespawnEnemy();
    // The landing was due at 0.25 s and the vanishing at 2.25 s; running on to 3.1 s would show
    // either one if its timer had outlived the respawn.
    w.Run(3.0f);
    EXPECT_FALSE(Ragdoll(e));
    EXPECT_TRUE(e.object().activeSelf());
    EXPECT_TRUE(LabelShown(e));
    EXPECT_LT(glm::length(EnemyWorld::Hips(e) - standing), 0.1f);
}

TEST(EnemyController, ARespawnAfterVanishingBringsHimBackWhereHeStoodAsAuthored) {
    // Both settings are tried because the respawn has to bring the label back as hideLevelText
    // says, not simply switch it on.
    for (bool hidden : {false, true}) {
        EnemyWorld w;
        EnemyController& e = w.Spawn("templates/enemy", {1, 2, 3});
        e.hideLevelText = hidden;
        const engine::Vec3 standing = EnemyWorld::Hips(e);
        e.hurtbox->object().SetActive(false);  // the one-shot contact
        e.ReceiveKnockback(Dir::frontal, kForce, 0.0f);
        w.Run(2.1f);
        ASSERT_FALSE(e.object().activeSelf());

        e.RespawnEnemy();
        EXPECT_TRUE(e.object().activeSelf());
        EXPECT_TRUE(e.hurtbox->object().activeSelf());
        EXPECT_EQ(LabelShown(e), !hidden);
        EXPECT_TRUE(EffectShown(e)) << "the hit effect is left as it was";
        EXPECT_FALSE(Ragdoll(e));
        for (auto& bone : e.fsm->bonesRbs) EXPECT_TRUE(bone->isKinematic);
        // The flags are back as soon as RespawnEnemy returns, but the hips are measured six frames
        // later, which gives the animation time to pose the bones again.
        w.Run(0.1f);
        EXPECT_LT(glm::length(EnemyWorld::Hips(e) - standing), 0.1f) << "stood up again";
        EXPECT_EQ(e.transform().position(), engine::Vec3(1, 2, 3));
        EXPECT_EQ(e.Level(), 1);
    }
}

TEST(EnemyController, ANewKnockBackStopsTheOlderOneSoARespawnIsNotUndoneByIt) {
    EnemyWorld w;
    EnemyController& e = w.Spawn("templates/enemy");
    e.ReceiveKnockback(Dir::right, kForce, 0.25f);  // would vanish at 2.25 s
    w.Run(1.0f);
    e.ReceiveKnockback(Dir::left, kForce, 0.25f);   // would vanish at 3.25 s
    w.Run(0.5f);
    // At 1.5 s the second knock-back has landed (1.25 s) and neither vanishing time has come. If
    // the first one's timer still ran, it would hide the respawned enemy at 2.25 s.
    e.RespawnEnemy();
    w.Run(2.0f);  // past both vanishing times
    EXPECT_TRUE(e.object().activeSelf());
    EXPECT_FALSE(Ragdoll(e));
    EXPECT_TRUE(LabelShown(e));
}

TEST(EnemyController, TheCollapseThrowsHimUpAtOnceAndAPendingKnockBackStillFollows) {
    EnemyWorld w;
    EnemyController& e = w.Spawn("templates/enemy");
    e.HandlePathCollapsed();
    EXPECT_TRUE(Ragdoll(e));
    EXPECT_FALSE(LabelShown(e));
    w.Run(0.05f);
    for (auto& bone : e.fsm->bonesRbs) EXPECT_GT(bone->velocity().y, 0.0f) << bone->object().name();
    w.Run(3.0f);
    EXPECT_TRUE(e.object().activeSelf()) << "he falls with the fragments";

    EnemyWorld w2;
    EnemyController& pending = w2.Spawn("templates/enemy");
    pending.ReceiveKnockback(Dir::right, kForce, 0.25f);
    w2.Run(0.1f);
    pending.HandlePathCollapsed();
    EXPECT_TRUE(Ragdoll(pending));
    EXPECT_FALSE(EffectShown(pending));
    // This reaches 0.3 s, past the landing at 0.25 s, and the run after it reaches 2.3 s, past the
    // vanishing at 2.25 s: the collapse shifts neither time.
    w2.Run(0.2f);
    EXPECT_TRUE(EffectShown(pending)) << "the knock-back lands after all";
    w2.Run(2.0f);
    EXPECT_FALSE(pending.object().activeSelf());
}

TEST(BossController, TheSavedLevelPicksOneLookInTurn) {
    const char* looks[] = {"Crown", "Horns", "Mask"};
    for (int saved = 0; saved < 4; ++saved) {
        EnemyWorld w(saved);
        auto& boss = dynamic_cast<game::BossController&>(w.Spawn("templates/boss"));
        const engine::Object* container = boss.bossGraphicContainer.Get();
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->children().size(), 3u);
        // Saved level 3 wraps round to the first look, since 3 % 3 is 0, and the other two looks
        // must be off.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(container->children()[i]->activeSelf(), i == saved % 3) << "saved " << saved << " " << looks[i];
        EXPECT_EQ(container->children()[saved % 3]->name(), looks[saved % 3]);
        // The looks ride on the head.
        EXPECT_EQ(container->parent()->name(), "Head");
    }
    // With no looks there is no index to give, hence -1. A negative level wraps upwards: -1 % 3 is
    // -1 in C++, but the expected look is 2.
    EXPECT_EQ(game::BossController::LookIndex(5, 0), -1);
    EXPECT_EQ(game::BossController::LookIndex(-1, 3), 2);
}
