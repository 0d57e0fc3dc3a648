// A small test body: a rig of bare joint objects (no meshes) with an animator and a pose
// driver, laid out like the game's brawler (hips at 1, shoulders wide, limbs hanging down).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/character/CharacterRig.h"
#include "game/character/PoseDriver.h"

namespace test {

struct TestBody {
    engine::Object* root = nullptr;
    engine::Object *hips, *spine, *head, *shoulderL, *shoulderR, *elbowL, *elbowR, *handL, *handR;
    engine::Object *legL, *legR, *kneeL, *kneeR, *footL, *footR;
    engine::Animator* animator = nullptr;
    game::CharacterRig* rig = nullptr;
    game::PoseDriver* driver = nullptr;

    TestBody(engine::World& world, const char* name) {
        root = &world.CreateObject(name);
        auto joint = [&](const char* n, engine::Object* parent, engine::Vec3 p) {
            engine::Object& o = world.CreateObject(n, parent);
            o.transform().SetLocalPosition(p);
            return &o;
        };
        hips = joint("Hips", root, {0, 1.0f, 0});
        spine = joint("Spine", hips, {0, 0.1f, 0});
        head = joint("Head", spine, {0, 0.8f, 0});
        shoulderL = joint("ShoulderL", spine, {-0.4f, 0.6f, 0});
        shoulderR = joint("ShoulderR", spine, {0.4f, 0.6f, 0});
        elbowL = joint("ElbowL", shoulderL, {0, -0.4f, 0});
        elbowR = joint("ElbowR", shoulderR, {0, -0.4f, 0});
        handL = joint("HandL", elbowL, {0, -0.4f, 0});
        handR = joint("HandR", elbowR, {0, -0.4f, 0});
        legL = joint("LegL", hips, {-0.15f, 0, 0});
        legR = joint("LegR", hips, {0.15f, 0, 0});
        kneeL = joint("KneeL", legL, {0, -0.5f, 0});
        kneeR = joint("KneeR", legR, {0, -0.5f, 0});
        footL = joint("FootL", kneeL, {0, -0.5f, 0});
        footR = joint("FootR", kneeR, {0, -0.5f, 0});

        animator = &root->AddComponent<engine::Animator>();
        rig = &root->AddComponent<game::CharacterRig>();
        rig->hips = hips;
        rig->spine = spine;
        rig->head = head;
        rig->shoulderL = shoulderL;
        rig->shoulderR = shoulderR;
        rig->elbowL = elbowL;
        rig->elbowR = elbowR;
        rig->legL = legL;
        rig->legR = legR;
        rig->kneeL = kneeL;
        rig->kneeR = kneeR;
        rig->CaptureRestPose();  // the references were set after its creation
        driver = &root->AddComponent<game::PoseDriver>();
    }

    // World position relative to the body's root.
    engine::Vec3 Local(engine::Object* o) const {
        return root->transform().InverseTransformPoint(o->transform().position());
    }
};

}  // namespace test
