#include "game/level/MoverPreview.h"

#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/core/GameEvents.h"
#include "game/level/Mover.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Vec3;
using game::Mover;
using game::MoverPreview;

namespace {

// A swinging arm: the target (a pivot, turned 90° about y) holds a head one unit below it,
// and the head a hidden part; the mover swings it ±40° about the pivot's own x axis and
// slides it ±1 along its own z.
struct Swing {
    engine::World world;
    Mover* mover = nullptr;
    engine::Object* pivot = nullptr;
    engine::Object* head = nullptr;

    Swing() {
        world.BeginLoad();
        pivot = &world.CreateObject("Pivot");
        pivot->transform().SetPositionAndRotation({0, 3, 10}, engine::math::Euler(0, 90, 0));
        pivot->AddComponent<engine::MeshRenderer>().SetMesh(engine::MeshFactory::Builtin("sphere"));
        head = &world.CreateObject("Head", pivot);
        head->transform().SetLocalPosition({0, -1, 0});
        head->transform().SetLocalScale({2, 1, 1});
        head->AddComponent<engine::MeshRenderer>().SetMesh(engine::MeshFactory::Builtin("cube"));
        engine::Object& hidden = world.CreateObject("Hidden", head);
        hidden.AddComponent<engine::MeshRenderer>().visible = false;
        mover = &world.CreateObject("Mover").AddComponent<Mover>();
        mover->target = engine::ObjectHandle(pivot);
        mover->rotationType = Mover::MovementType::Smooth;
        mover->rotationAmplitude = {40, 0, 0};
        mover->translationAmplitude = {0, 0, 1};
        world.EndLoad();
    }
    // The ghosts' renderers, in creation order.
    std::vector<engine::MeshRenderer*> Ghosts() {
        std::vector<engine::MeshRenderer*> out;
        engine::Object* root = world.FindObject(MoverPreview::kRootName);
        if (root) out = root->GetComponentsInChildren<engine::MeshRenderer>();
        return out;
    }
};

}  // namespace

TEST(MoverPreview, DrawsNineGhostsOfEveryVisibleMeshAtThePosesTheMoverTakes) {
    Swing swing;
    engine::RunFrame(swing.world, 1.0f / 60.0f);  // the centre is captured
    game::GameEvents::OnLevelStarted.Raise(0);
    for (int i = 0; i < 20; ++i) engine::RunFrame(swing.world, 1.0f / 60.0f);  // on the move

    EXPECT_EQ(MoverPreview::AddGhosts(swing.world), 18u);
    const std::vector<engine::MeshRenderer*> ghosts = swing.Ghosts();
    ASSERT_EQ(ghosts.size(), 18u);
    for (int g = 0; g < MoverPreview::kPoses; ++g) {
        // Put the real target at that phase and compare every part with its ghost.
        swing.mover->current = float(g) / 8.0f;
        swing.mover->SetPosAndRot();
        const engine::Object* parts[] = {swing.pivot, swing.head};
        for (int k = 0; k < 2; ++k) {
            const engine::MeshRenderer* ghost = ghosts[std::size_t(g * 2 + k)];
            const engine::Transform& want = parts[k]->transform();
            const engine::Transform& got = ghost->transform();
            EXPECT_LT(glm::length(got.position() - want.position()), 1e-4f) << "pose " << g << " part " << k;
            EXPECT_LT(engine::math::Angle(got.rotation(), want.rotation()), 0.05f) << "pose " << g << " part " << k;
            EXPECT_LT(glm::length(got.lossyScale() - want.lossyScale()), 1e-4f);
            EXPECT_EQ(ghost->color, (engine::Color{1, 1, 1, 0.2f}));
            EXPECT_EQ(ghost->mesh, parts[k]->GetComponent<engine::MeshRenderer>()->mesh);
        }
    }
}

TEST(MoverPreview, AMoverThatHasNotRunYetSweepsAroundItsTargetsPresentPose) {
    Swing swing;  // no frame yet: the centre is where the target stands
    MoverPreview::AddGhosts(swing.world);
    const std::vector<engine::MeshRenderer*> ghosts = swing.Ghosts();
    ASSERT_EQ(ghosts.size(), 18u);
    // Phase 0.25 is the middle of the motion, the authored pose; phase 0.5 is one amplitude on.
    EXPECT_LT(glm::length(ghosts[4]->transform().position() - Vec3(0, 3, 10)), 1e-4f);
    EXPECT_LT(glm::length(ghosts[8]->transform().position() - Vec3(1, 3, 10)), 1e-4f) << "the pivot's z is world x";
}
