// The brawler body from content as the game drives it through its animation driver: posed
// while the animator runs, a tumbling ragdoll after a knock-back, standing again once reset.
#include "app/common/Registration.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/character/CharacterRig.h"
#include "game/character/Fsm.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class BrawlerRagdoll : public ::testing::Test {
protected:
    void SetUp() override {
        app::RegisterAllTypes(TypeRegistry::Global());
        const Object* t = library.Template("templates/brawler");
        ASSERT_TRUE(t) << (library.errors().empty() ? "" : library.errors().front());
        body = &world.Instantiate(*t, Vec3(0, 0, 0), math::Euler(0, 0, 0));
        body->AddComponent<game::Fsm>();
        fsm = body->GetComponent<game::Fsm>();
        rig = body->GetComponent<game::CharacterRig>();
        ASSERT_TRUE(fsm && rig && rig->Joint(game::BodyPose::hips));
    }
    void Run(float seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) RunFrame(world, kDt);
    }
    Vec3 Hips() const { return rig->Joint(game::BodyPose::hips)->position(); }

    ContentLibrary library{std::filesystem::path(FF_SOURCE_DIR) / "content"};
    World world;
    Object* body = nullptr;
    game::Fsm* fsm = nullptr;
    game::CharacterRig* rig = nullptr;
};

TEST_F(BrawlerRagdoll, EveryJointOfTheTemplateIsRigged) {
    for (std::size_t i = 0; i < game::BodyPose::kJointCount; ++i)
        EXPECT_TRUE(rig->Joint(static_cast<game::BodyPose::Joint>(i))) << "joint " << i;
    EXPECT_FALSE(fsm->bonesRbs.empty()) << "the animation driver finds the ragdoll bone";
}

TEST_F(BrawlerRagdoll, AKnockBackSendsTheBodyFlyingAndAResetStandsItUp) {
    Run(0.3f);
    Vec3 standing = Hips();
    fsm->ReceiveKnockback(game::Fsm::PunchDir::frontal, Vec3(0, 4, 6));
    Run(0.3f);
    Vec3 flying = Hips();
    EXPECT_GT(flying.y, standing.y + 0.3f) << "thrown up";
    EXPECT_LT(flying.z, standing.z - 0.8f) << "and back, away from his facing";
    EXPECT_LT(glm::length(body->transform().position()), 1e-6f) << "the character's root stays where it stood";

    fsm->ResetAnimator();
    Run(0.1f);
    EXPECT_LT(glm::length(Hips() - standing), 0.1f) << "on his feet again where he stood";
    for (auto& b : fsm->bonesRbs) EXPECT_TRUE(b->isKinematic);
}

}  // namespace
