// The brawler body from content as the game drives it through its animation driver: posed
// while the animator runs, a tumbling ragdoll after a knock-back, standing again once reset.
#include "app/common/Registration.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentLibrary.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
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
        // Placed at the origin without rotation, so his forward is world +z and any movement of
        // the root shows up directly as a non-zero position.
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

    // Read from the source tree, so the tests exercise the real template. The library is declared
    // before the world and therefore outlives the objects made from it.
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
    // The force is given relative to the blow: its positive z of 6 drives a body hit from the
    // front backwards, toward world -z.
    fsm->ReceiveKnockback(game::Fsm::PunchDir::frontal, Vec3(0, 4, 6));
    Run(0.3f);
    Vec3 flying = Hips();
    EXPECT_GT(flying.y, standing.y + 0.3f) << "thrown up";
    EXPECT_LT(flying.z, standing.z - 0.8f) << "and back, away from his facing";
    EXPECT_LT(glm::length(body->transform().position()), 1e-6f) << "the character's root stays where it stood";

    // Gives the bones back to the animator. They must be kinematic again, or physics would go on
    // moving them against the pose.
    fsm->ResetAnimator();
    Run(0.1f);
    EXPECT_LT(glm::length(Hips() - standing), 0.1f) << "on his feet again where he stood";
    for (auto& b : fsm->bonesRbs) EXPECT_TRUE(b->isKinematic);
}

TEST_F(BrawlerRagdoll, AThrownBodyHoldsTogetherWithinItsLimitsAndComesToRest) {
    // A floor under him, a punch up and back: he flies, lands and tumbles.
    Object& floor = world.CreateObject("floor");
    // The box is one unit thick and centred half a unit down, which puts its top at y = 0, level
    // with the character's root.
    floor.transform().SetLocalPosition(Vec3(0, -0.5f, 0));
    floor.AddComponent<engine::BoxCollider>().size = Vec3(40, 1, 40);
    Run(0.2f);
    // Every jointed bone's pivot, as its parent bone carries it at rest.
    struct Link {
        Object* bone;
        Object* parent;
        Vec3 rest;  // the bone's origin in its parent's space
    };
    // Filled before the knock-back, while the animator still holds the pose, because the local
    // positions read here are the reference for a whole joint. The ragdoll's root bone has no
    // Joint and is skipped.
    std::vector<Link> links;
    for (auto& b : fsm->bonesRbs) {
        Object& bone = b->object();
        if (!bone.GetComponent<engine::Joint>()) continue;
        links.push_back({&bone, bone.parent(), bone.transform().localPosition()});
    }
    ASSERT_EQ(links.size(), 10u) << "waist, neck, shoulders, elbows, hips and knees";
    fsm->ReceiveKnockback(game::Fsm::PunchDir::frontal, Vec3(0, 5, 8));
    // The worst separation over all joints: the distance between where a bone is and where its
    // parent, wherever it has tumbled, would carry the bone's rest origin. Zero means every joint
    // is whole.
    auto drift = [&] {
        float d = 0.0f;
        for (const Link& l : links)
            d = std::max(d, glm::length(l.bone->transform().position() - l.parent->transform().TransformPoint(l.rest)));
        return d;
    };
    float landing = 0.0f, kneeBend = 0.0f;
    // Six seconds of frames. The maxima are taken on every frame, since the strain of the impact
    // may last only a moment, while the drift() call after the loop measures the final pose alone.
    for (int i = 0; i < 360; ++i) {
        RunFrame(world, kDt);
        landing = std::max(landing, drift());
        // Measured from the identity rotation, so this is the knee's whole local turn, whichever
        // axis it is about.
        kneeBend = std::max(kneeBend, math::Angle(rig->Joint(game::BodyPose::kneeL)->localRotation(), Quat(1, 0, 0, 0)));
    }
    EXPECT_LT(landing, 0.2f) << "no limb comes off at its joint, even landing from two metres";
    EXPECT_LT(drift(), 0.03f) << "and at rest every joint is whole";
    EXPECT_LT(kneeBend, 150.0f) << "a knee bends no further than its limit";
    bool resting = true;
    // One body still awake is enough to fail, so a single twitching limb is caught.
    for (auto& b : fsm->bonesRbs) resting = resting && b->sleeping();
    EXPECT_TRUE(resting) << "two seconds after he stops moving the whole body sleeps";
    EXPECT_LT(Hips().y, 0.5f) << "lying on the floor";
}

}  // namespace
