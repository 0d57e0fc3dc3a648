/*
 * Checks how a character keeps its level number and shows it on a label: the lower bound, the text
 * set on creation, the label's facing, size and visibility, and the player's own wording. Most
 * tests build a small Scene, whose Add puts camera, character, label and animation driver together
 * within one load, so that creation sees them complete. Running a frame then triggers the work
 * done per frame, such as finding the driver and turning the label.
 */
#include "game/character/CharacterController.h"

#include "engine/render/Camera.h"
#include "engine/render/TextLabel.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/character/Fsm.h"
#include "game/player/PlayerController.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game::CharacterController;

namespace {

// The smallest concrete character: it records what it was asked to show.
struct Dummy : CharacterController {
    std::vector<int> shown;
    void UpdateLevelText(int32_t value) override { shown.push_back(value); }
};

struct Scene {
    engine::World world;
    engine::Object* camera = nullptr;
    engine::Object* root = nullptr;
    engine::TextLabel* label = nullptr;

    // Creation waits for EndLoad, so the level and label assigned after AddComponent are in place
    // by the time the character starts up. Meant to be called once per Scene, since the pointers
    // hold a single set of objects.
    template <class C> C& Add(int level = 1) {
        world.BeginLoad();
        camera = &world.CreateObject("Camera");
        camera->AddComponent<engine::Camera>();
        camera->transform().SetRotation(engine::math::Euler(30, 20, 0));
        root = &world.CreateObject("Character");
        auto& c = root->AddComponent<C>();
        c.level = level;
        engine::Object& text = world.CreateObject("LevelText", root);
        label = &text.AddComponent<engine::TextLabel>();
        c.levelText = label;
        // The driver sits on a child, so the character has to search below its own object to find
        // it.
        world.CreateObject("Model", root).AddComponent<game::Fsm>();
        world.EndLoad();
        return c;
    }
};

}  // namespace

TEST(CharacterController, TheLevelIsNeverNegativeAndHasNoUpperBound) {
    Scene s;
    auto& c = s.Add<Dummy>();
    struct Case { int written, stored; };
    for (Case k : {Case{-3, 0}, Case{0, 0}, Case{250, 250}, Case{7, 7}}) {
        c.SetLevel(k.written);
        EXPECT_EQ(c.Level(), k.stored) << k.written;
    }
}

TEST(CharacterController, CreationShowsTheLevelAndTheFirstFrameFindsTheAnimationDriver) {
    Scene s;
    auto& c = s.Add<Dummy>(4);
    // Exactly one update, carrying the authored level and not the default of 1.
    EXPECT_EQ(c.shown, std::vector<int>{4});
    EXPECT_EQ(c.cam.Get(), s.camera->GetComponent<engine::Camera>());
    EXPECT_FALSE(c.fsm);
    engine::RunFrame(s.world, 1.0f / 60.0f);
    EXPECT_EQ(c.fsm.Get(), s.root->FindChild("Model")->GetComponent<game::Fsm>());
}

TEST(CharacterController, TheLabelFacesAlongTheCameraAndKeepsItsSizeWhateverTheRootsScale) {
    Scene s;
    s.Add<Dummy>();
    s.root->transform().SetLocalScale({2, 3, 2});
    engine::RunFrame(s.world, 1.0f / 60.0f);
    const engine::Transform& t = s.label->transform();
    const engine::Transform& cam = s.camera->transform();
    // The label points the same way as the camera, not at it. Forward and up together fix the
    // whole orientation, so a rolled label would fail too.
    EXPECT_NEAR(glm::dot(t.forward(), cam.forward()), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(t.up(), cam.up()), 1.0f, 1e-5f);
    // A uniform 1 / 2, taken from the root's x scale; its y of 3 plays no part.
    EXPECT_EQ(t.localScale(), engine::Vec3(0.5f));

    // Without a camera it is still scaled.
    s.world.DestroyNow(*s.camera);
    // Only x differs from 1, which confirms the axis used: 1 / 4 = 0.25. The camera's transform is
    // gone by now, so only the label's may be read.
    s.root->transform().SetLocalScale({4, 1, 1});
    engine::RunFrame(s.world, 1.0f / 60.0f);
    EXPECT_EQ(t.localScale(), engine::Vec3(0.25f));
}

TEST(CharacterController, LabelVisibilityFollowsHideLevelTextOnlyWhenSetUp) {
    Scene s;
    auto& c = s.Add<Dummy>();
    c.hideLevelText = true;
    EXPECT_TRUE(s.label->object().activeSelf());  // creation leaves it as authored
    c.SetupLevelTextVisibleState();
    EXPECT_FALSE(s.label->object().activeSelf());
    c.hideLevelText = false;
    c.SetupLevelTextVisibleState();
    EXPECT_TRUE(s.label->object().activeSelf());
    // Hiding and showing directly ignore the flag, which is still false here.
    c.HideLevelText();
    EXPECT_FALSE(s.label->object().activeSelf());
    c.ShowLevelText();
    EXPECT_TRUE(s.label->object().activeSelf());
}

TEST(CharacterController, ThePlayersLabelShowsTheNumberLargerThanTheWord) {
    testsupport::TestSession reg;
    reg.world.BeginLoad();
    engine::Object& o = reg.world.CreateObject("Player");
    auto& player = o.AddComponent<game::PlayerController>();
    player.level = 12;
    auto& label = reg.world.CreateObject("LevelText", &o).AddComponent<engine::TextLabel>();
    player.levelText = &label;
    reg.world.EndLoad();
    // The tag closes before the word, so only the number is enlarged.
    EXPECT_EQ(label.text, "<size=1.5>12</size> level");
    player.SetLevel(3);
    player.UpdateVisibleLevel(player.Level(), false);
    EXPECT_EQ(label.text, "<size=1.5>3</size> level");
}
