// A player built from his parts on one straight segment of a level without content files,
// for the unit tests of the run and the outcome: a level path with one segment rising at
// `pitch` degrees along +z, two base nodes, and the player set up on the segment's start
// (his Fsm and animator on a model child, the mud effect, a label).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/TextLabel.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/spline/Spline.h"
#include "game/character/Fsm.h"
#include "game/core/GameEvents.h"
#include "game/core/LevelConfig.h"
#include "game/track/PathSegment.h"
#include "game/track/SegmentRegistry.h"
#include "game/track/SplinesManager.h"
#include "support/TestSession.h"
#include "support/PlayerParts.h"

#include <cmath>

namespace playertest {

constexpr float kDt = 1.0f / 60.0f;

struct Rig {
    testsupport::TestSession reg;
    game::PlayerController* player = nullptr;
    game::PlayerState* state = nullptr;
    game::PlayerRun* run = nullptr;
    game::PlayerThrowOutcome* outcome = nullptr;
    engine::Animator* animator = nullptr;
    engine::ParticleEffect* mud = nullptr;
    engine::TextLabel* label = nullptr;
    engine::Object* base0 = nullptr;
    engine::Object* base1 = nullptr;

    explicit Rig(float pitch = 0.0f, float length = 20.0f) {
        engine::World& w = reg.world;
        w.BeginLoad();
        engine::Object& path = w.CreateObject("Path");
        path.AddComponent<game::SplinesManager>();
        engine::Object& seg = w.CreateObject("Segment", &path);
        const float rad = pitch * engine::math::kDegToRad;
        seg.AddComponent<engine::Spline>().SetLocalPoints(
            {{0, 0, 0}, {0, length * std::sin(rad), length * std::cos(rad)}});
        seg.AddComponent<game::PathSegment>();
        base0 = &w.CreateObject("Base0Node");
        base1 = &w.CreateObject("Base1Node");

        engine::Object& p = w.CreateObject("Player");
        const testsupport::PlayerParts parts = testsupport::AddPlayerParts(p);
        player = parts.player;
        state = parts.state;
        run = parts.run;
        outcome = parts.outcome;
        engine::Object& model = w.CreateObject("Model", &p);
        animator = &model.AddComponent<engine::Animator>();
        model.AddComponent<game::Fsm>();
        engine::Object& splat = w.CreateObject("MudSplat", &p);
        splat.SetActive(false);
        mud = &splat.AddComponent<engine::ParticleEffect>();
        mud->playOnEnable = false;
        parts.run->mudSplatParticle = mud;
        label = &w.CreateObject("LevelText", &p).AddComponent<engine::TextLabel>();
        player->levelText = label;
        w.EndLoad();
        engine::RunFrame(w, kDt);  // first frames: the driver is found
        game::GameEvents::OnLevelGenerated.Raise(nullptr);
    }
    void Frame() { engine::RunFrame(reg.world, kDt); }
    float c() { return reg.asset().climbSpeedMultiplier; }
};

}  // namespace playertest
