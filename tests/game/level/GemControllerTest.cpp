/*
 * Checks a gem's two behaviours: its model spins while frames run, and a hit reports the gem's
 * position through OnGemCollected and deactivates the root. Each test builds a fresh gem with a
 * tilted, raised model, so that mixing up root and model, or own and world axes, changes the
 * result. Hits are delivered by calling GetHitBy directly, without physics.
 */
#include "game/level/GemController.h"

#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/core/Hitbox.h"
#include "game/core/Hurtbox.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct GemFixture {
    testsupport::TestSession reg;
    engine::Object* root = nullptr;
    engine::Object* graphic = nullptr;
    game::GemController* gem = nullptr;

    GemFixture() {
        reg.world.BeginLoad();
        root = &reg.world.CreateObject("Gem");
        // Three different non-zero coordinates, so a swapped or missing axis in the reported
        // position shows up.
        root->transform().SetPosition({1, 4, 7});
        graphic = &reg.world.CreateObject("Graphic", root);
        graphic->transform().SetLocalPosition({0, 0.3f, 0});
        // A model tilted on its object: it must turn about its own up axis, not the world's.
        graphic->transform().SetLocalRotation(engine::math::AngleAxis(30.0f, engine::math::kRight));
        gem = &root->AddComponent<game::GemController>();
        gem->graphic = engine::ObjectHandle(*graphic);
        gem->graphicRotationSpeed = 90.0f;
        reg.world.EndLoad();
    }
};

// Keeps each reported position, so a test can check both how often the event came and what it
// carried.
struct Collected : engine::Component {
    std::vector<engine::Vec3> at;
    void OnCreate() override { Listen(game::GameEvents::OnGemCollected, &Collected::Handle); }
    void Handle(engine::Vec3 p) { at.push_back(p); }
};

}  // namespace

TEST(GemController, SpinsItsModelAboutTheModelsOwnUpAxis) {
    GemFixture f;
    const engine::Vec3 axisBefore = f.graphic->transform().up();
    for (int i = 0; i < 60; ++i) engine::RunFrame(f.reg.world, 1.0f / 60.0f);  // one second: a quarter turn
    EXPECT_LT(glm::distance(f.graphic->transform().up(), axisBefore), 1e-4f) << "the axis stays";
    // Read from right to left: the quarter turn about the up axis comes first, then the tilt. The
    // opposite order would describe a turn about the world's up axis.
    const engine::Vec3 expected =
        engine::math::AngleAxis(30.0f, engine::math::kRight) * engine::math::AngleAxis(90.0f, engine::math::kUp) *
        engine::math::kForward;
    EXPECT_LT(glm::distance(f.graphic->transform().forward(), expected), 1e-3f);
    EXPECT_EQ(f.root->transform().rotation(), engine::Quat(1, 0, 0, 0)) << "the root does not turn";
}

TEST(GemController, ReportsTheRootsPositionOnceAndDisappears) {
    GemFixture f;
    auto& listener = f.reg.world.CreateObject("Money").AddComponent<Collected>();
    game::Hitbox* hitbox = &f.reg.world.CreateObject("Hitbox").AddComponent<game::Hitbox>();
    game::Hurtbox* hurtbox = &f.root->AddComponent<game::Hurtbox>();
    f.gem->GetHitBy(*hitbox, *hurtbox);
    // Stops the test here if nothing was reported, since at[0] would then read past the end.
    ASSERT_EQ(listener.at.size(), 1u);
    EXPECT_EQ(listener.at[0], engine::Vec3(1, 4, 7)) << "the root, not the model above it";
    EXPECT_FALSE(f.root->activeSelf());
    f.gem->TriggerExitBy(*hitbox, *hurtbox);
    EXPECT_EQ(listener.at.size(), 1u) << "leaving does nothing";
}

TEST(GemController, DisappearsWhenNobodyListens) {
    GemFixture f;
    // The event is shared between tests, so this makes sure no earlier listener is still attached.
    ASSERT_TRUE(game::GameEvents::OnGemCollected.empty());
    game::Hitbox* hitbox = &f.reg.world.CreateObject("Hitbox").AddComponent<game::Hitbox>();
    game::Hurtbox* hurtbox = &f.root->AddComponent<game::Hurtbox>();
    f.gem->GetHitBy(*hitbox, *hurtbox);
    EXPECT_FALSE(f.root->activeSelf());
}
