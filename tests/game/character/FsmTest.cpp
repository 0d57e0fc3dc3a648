/*
 * Builds a small character by hand and checks how Fsm drives its animator and its bone bodies.
 * Every test makes a fresh Body, whose world loads the root, the Animator, the Fsm and two
 * kinematic bones together. The animation tests call Fsm and read back the parameters, triggers
 * and layer weight it left on the animator, with no frame run in between. The knock-back test also
 * steps the physics service once, because it compares the velocities the push gives the bones, and
 * then checks that a reset hands the bones back to the animator.
 */
#include "game/character/Fsm.h"

#include "engine/anim/Animator.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::Fsm;
using Dir = game::Fsm::PunchDir;

namespace {

// A character turned 90° to the right (facing +x, its right axis -z) with two ragdoll bones.
struct Body {
    engine::World world;
    engine::Object* root = nullptr;
    engine::Animator* animator = nullptr;
    Fsm* fsm = nullptr;
    std::vector<engine::RigidBody*> bones;

    Body() {
        // The load brackets the whole body: Fsm is added before the bones exist, yet it must hold
        // both of them once EndLoad has returned.
        world.BeginLoad();
        root = &world.CreateObject("Character");
        root->transform().SetRotation(engine::math::Euler(0, 90, 0));
        animator = &root->AddComponent<engine::Animator>();
        fsm = &root->AddComponent<Fsm>();
        for (const char* name : {"Torso", "Head"}) {
            engine::Object& bone = world.CreateObject(name, root);
            bone.transform().SetLocalPosition({0, bones.empty() ? 1.0f : 2.5f, 0});  // apart
            bone.AddComponent<engine::SphereCollider>();
            auto& body = bone.AddComponent<engine::RigidBody>();
            body.isKinematic = true;
            // Without gravity the velocity after a step comes from the push alone; the mass of 2
            // then halves it, which shows that the mass counts.
            body.useGravity = false;
            body.mass = 2.0f;
            bones.push_back(&body);
        }
        world.EndLoad();
    }
};

}  // namespace

TEST(Fsm, FindsItsAnimatorAndEveryBoneBodyAtCreation) {
    Body b;
    EXPECT_EQ(b.fsm->animator.Get(), b.animator);
    ASSERT_EQ(b.fsm->bonesRbs.size(), 2u);
    EXPECT_EQ(b.fsm->bonesRbs[0].Get(), b.bones[0]);
    EXPECT_EQ(b.fsm->bonesRbs[1].Get(), b.bones[1]);
}

TEST(Fsm, PunchesAlternateRightLeftRightOnLayerOne) {
    Body b;
    struct Expect { Dir used; const char* trigger; };
    const Expect sequence[] = {{Dir::right, "punchR"}, {Dir::left, "punchL"}, {Dir::right, "punchR"}};
    for (const Expect& e : sequence) {
        EXPECT_EQ(b.fsm->Punch(), e.used);
        // Consuming the trigger clears it, so the next turn of the loop sees its own trigger, and
        // the list can be expected empty after the frontal punch below.
        EXPECT_TRUE(b.animator->ConsumeTrigger(e.trigger)) << e.trigger;
        EXPECT_EQ(b.animator->GetLayerWeight(1), 1.0f);
    }
    // Frontal has no opposite side: it is returned as it is, stays set for the next punch and
    // fires no trigger.
    b.fsm->nextPunchDir = Dir::frontal;
    EXPECT_EQ(b.fsm->Punch(), Dir::frontal);
    EXPECT_EQ(b.fsm->nextPunchDir, Dir::frontal);
    EXPECT_TRUE(b.animator->triggers().empty());
    b.fsm->ResetPunch();
    EXPECT_EQ(b.animator->GetLayerWeight(1), 0.0f);
}

TEST(Fsm, StateAnimationsWriteTheirParameters) {
    Body b;
    // The speed is clamped to the range 0 to 1, so 1.7 is stored as 1 and -1 as 0.
    b.fsm->SetSpeed(1.7f);
    EXPECT_EQ(b.animator->GetFloat("Speed Percentage"), 1.0f);
    b.fsm->SetSpeed(-1.0f);
    EXPECT_EQ(b.animator->GetFloat("Speed Percentage"), 0.0f);
    b.fsm->SetSpeed(0.4f);
    b.fsm->SetSlideAnimation(true);  // also stops the run cycle
    EXPECT_TRUE(b.animator->GetBool("slide"));
    EXPECT_EQ(b.animator->GetFloat("Speed Percentage"), 0.0f);
    b.fsm->SetMudWalkAnimation(true);
    b.fsm->SetFallingAnimation(true);
    EXPECT_TRUE(b.animator->GetBool("mudWalk"));
    EXPECT_TRUE(b.animator->GetBool("falling"));

    // The slide, mud walk and falling flags are still on from above and the speed is raised again,
    // so the knock-out has something to clear in each of them.
    b.fsm->SetSpeed(0.5f);
    b.fsm->PlayerKOAnimation();
    EXPECT_EQ(b.animator->GetFloat("Speed Percentage"), 0.0f);
    EXPECT_FALSE(b.animator->GetBool("slide"));
    EXPECT_FALSE(b.animator->GetBool("mudWalk"));
    EXPECT_FALSE(b.animator->GetBool("falling"));
    EXPECT_TRUE(b.animator->IsTriggerSet("ko"));

    struct Shot { void (Fsm::*play)(); const char* trigger; };
    const Shot shots[] = {{&Fsm::PlayerGetHitAnimation, "getHit"}, {&Fsm::PlayJumpAnimation, "jump"},
                          {&Fsm::PlayVictoryAnimation, "victory"}, {&Fsm::PlayBossIdleAnimation, "idleBoss"},
                          {&Fsm::FinalPunch, "finalPunch"}};
    for (const Shot& s : shots) {
        (b.fsm->*s.play)();
        EXPECT_TRUE(b.animator->IsTriggerSet(s.trigger)) << s.trigger;
    }
}

TEST(Fsm, KnockbackTurnsTheBonesIntoARagdollPushedSidewaysUpAndBack) {
    // punchForce (3, 4, 5): x along the side, y up, z backwards from the character's facing.
    // Facing +x, the right axis is -z and backwards is -x; each bone weighs 2.
    struct Case { Dir dir; engine::Vec3 velocity; };
    // For a right punch the velocity is the force over the mass: x = -5 / 2 = -2.5, y = 4 / 2 = 2
    // and z = -3 / 2 = -1.5. Left turns the sign of z, and frontal leaves the side out.
    const Case cases[] = {{Dir::right, {-2.5f, 2.0f, -1.5f}}, {Dir::left, {-2.5f, 2.0f, 1.5f}},
                          {Dir::frontal, {-2.5f, 2.0f, 0.0f}}};
    for (const Case& c : cases) {
        Body b;
        b.fsm->ReceiveKnockback(c.dir, {3, 4, 5});
        EXPECT_FALSE(b.animator->enabled());
        b.world.Service<engine::PhysicsWorld>().Step();
        for (engine::RigidBody* bone : b.bones) {
            EXPECT_FALSE(bone->isKinematic);
            engine::Vec3 v = bone->velocity();
            EXPECT_NEAR(v.x, c.velocity.x, 1e-4f) << engine::EnumName(c.dir);
            EXPECT_NEAR(v.y, c.velocity.y, 1e-4f) << engine::EnumName(c.dir);
            EXPECT_NEAR(v.z, c.velocity.z, 1e-4f) << engine::EnumName(c.dir);
        }
        b.fsm->ResetAnimator();
        EXPECT_TRUE(b.animator->enabled());
        for (engine::RigidBody* bone : b.bones) EXPECT_TRUE(bone->isKinematic);
    }
}
