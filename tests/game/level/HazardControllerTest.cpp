#include "game/level/HazardController.h"

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/runtime/RunnerHooks.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "game/level/Mover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using game::HazardController;
using game::Hitbox;
using game::Hurtbox;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Every bus event raised while it lives, by name with its arguments (none for a hazard).
struct Raised {
    std::vector<std::string> events;
    Raised() {
        engine::RunnerHooks::SetTraceSink(
            [this](std::string_view e, const nlohmann::json& args) { events.push_back(std::string(e) + args.dump()); });
    }
    ~Raised() { engine::RunnerHooks::SetTraceSink(nullptr); }
    long Count(const std::string& e) const { return std::count(events.begin(), events.end(), e); }
};

int hits = 0;
void CountHit() { ++hits; }

// A hazard whose hurt box sits on a child object; the player's hit box is an object of its own.
struct HazardRig {
    engine::World world;
    HazardController* hazard = nullptr;
    Hurtbox* hurtbox = nullptr;
    Hitbox* player = nullptr;
    Hitbox* other = nullptr;

    explicit HazardRig(bool oneShot = false, bool withAnimator = false, bool animatorOnAwake = false) {
        world.BeginLoad();
        engine::Object& root = world.CreateObject("Hammer");
        if (withAnimator) root.AddComponent<engine::Animator>();
        hazard = &root.AddComponent<HazardController>();
        hazard->enableAnimatorOnAwake = animatorOnAwake;
        hurtbox = &world.CreateObject("Head", &root).AddComponent<Hurtbox>();
        hurtbox->disableAfterHit = oneShot;
        world.EndLoad();
        player = &world.CreateObject("PlayerHitbox").AddComponent<Hitbox>();
        other = &world.CreateObject("OtherHitbox").AddComponent<Hitbox>();
        other->hitboxType = Hitbox::HitboxType::large;
    }
};

}  // namespace

TEST(HazardController, AnAcceptedContactRaisesTheHitAndNothingElseDoes) {
    HazardRig rig;
    game::GameEvents::OnHazardGetHit.Add(&CountHit);
    Raised raised;
    rig.hurtbox->GetHitBy(*rig.player);
    rig.hurtbox->TriggerExitBy(*rig.player);  // leaving raises nothing
    rig.hurtbox->GetHitBy(*rig.other);        // the other type is not let in
    rig.hurtbox->TriggerExitBy(*rig.other);
    rig.hurtbox->GetHitBy(*rig.player);
    game::GameEvents::OnHazardGetHit.Remove(&CountHit);
    EXPECT_EQ(raised.events, (std::vector<std::string>{"OnHazardGetHit[]", "OnHazardGetHit[]"}));

    rig.hurtbox->GetHitBy(*rig.player);
    EXPECT_EQ(raised.events.size(), 2u) << "nothing is raised without a listener";
}

TEST(HazardController, TheAnimatorIsHeldBackUntilTheLevelStartsUnlessItRunsOnAwake) {
    HazardRig held(false, /*withAnimator=*/true, /*animatorOnAwake=*/false);
    HazardRig running(false, /*withAnimator=*/true, /*animatorOnAwake=*/true);
    ASSERT_TRUE(held.hazard->animator);
    EXPECT_FALSE(held.hazard->animator->enabled());
    EXPECT_TRUE(running.hazard->animator->enabled());
    game::GameEvents::OnLevelStarted.Raise(7);
    EXPECT_TRUE(held.hazard->animator->enabled());
    EXPECT_TRUE(running.hazard->animator->enabled());

    HazardRig without;  // no animator: the level start changes nothing
    EXPECT_FALSE(without.hazard->animator);
    game::GameEvents::OnLevelStarted.Raise(7);
}

namespace {

// The hammer's head slides along x through a standing player, 4 units each side, and back:
// two passes in two seconds. Returns the hits and the head's x as physics saw it at the first.
struct Sweep {
    int hits = 0;
    float firstHitX = 0;
};
Sweep SweepThroughThePlayer(bool oneShot) {
    engine::World world;
    world.BeginLoad();
    engine::Object& root = world.CreateObject("Hazard");
    root.AddComponent<HazardController>();
    engine::Object& head = world.CreateObject("Head", &root);
    head.AddComponent<engine::RigidBody>().isKinematic = true;
    auto& box = head.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {0.5f, 1, 1};
    head.AddComponent<Hurtbox>().disableAfterHit = oneShot;
    auto& mover = root.AddComponent<game::Mover>();
    mover.target = engine::ObjectHandle(&head);
    mover.translationType = game::Mover::MovementType::Linear;
    mover.translationAmplitude = {4, 0, 0};
    mover.current = 0.0f;  // starts at x = -4
    mover.speed = 0.5f;
    mover.playAnimationOnAwake = true;

    engine::Object& player = world.CreateObject("Player");
    player.AddComponent<engine::RigidBody>().isKinematic = true;
    auto& hitBox = player.AddComponent<engine::BoxCollider>();
    hitBox.isTrigger = true;
    hitBox.size = {0.6f, 1.6f, 0.6f};
    player.AddComponent<Hitbox>();
    world.EndLoad();

    hits = 0;
    Sweep sweep;
    game::GameEvents::OnHazardGetHit.Add(&CountHit);
    for (int i = 0; i < 120; ++i) {
        // Physics runs before the updates, so this is the pose its step sees in this frame.
        const float x = head.transform().position().x;
        engine::RunFrame(world, kDt);
        if (hits == 1 && sweep.hits == 0) sweep.firstHitX = x;
        sweep.hits = hits;
    }
    game::GameEvents::OnHazardGetHit.Remove(&CountHit);
    return sweep;
}

}  // namespace

TEST(HazardController, AKinematicHurtBoxDrivenByAMoverStrikesThePlayerWhereItReallyIs) {
    const Sweep twice = SweepThroughThePlayer(false);
    EXPECT_EQ(twice.hits, 2) << "one contact per pass, however many frames it lasts";
    // The boxes first overlap once the head's edge reaches the hit box: |x| < 0.25 + 0.3. The
    // head moves 8/60 units a frame.
    EXPECT_GT(twice.firstHitX, -0.55f);
    EXPECT_LE(twice.firstHitX, -0.55f + 8.0f / 60.0f + 1e-4f);

    EXPECT_EQ(SweepThroughThePlayer(true).hits, 1) << "a one-shot hurt box strikes once";
}
