// The game session for game unit tests, without content files: a design asset in an inert
// library world and a session of `world` opened with it, saving into a temporary data
// directory, with no outside services, before anything else the test adds.
//     testsupport::TestSession reg;
//     reg.asset().pathSegmentHp = 3;          // before the objects under test are created
//     auto& o = reg.world.CreateObject("Segment");
// The design asset starts with the values below; tests change what they need.
#pragma once

#include "engine/platform/DataDirectory.h"
#include "engine/scene/World.h"
#include "game/core/GameDesignAsset.h"
#include "game/session/Session.h"
#include "support/TempDir.h"

namespace testsupport {

class TestSession {
public:
    explicit TestSession(int savedLevel = 0) {
        engine::DataDirectory::Set(data_.path());
        library_.SetInert(true);
        asset_ = &library_.CreateObject("design").AddComponent<game::GameDesignAsset>();
        game::PlayerControllerData& p = asset_->playerConfig;
        p.minMaxSpeed = {6, 14};
        p.minMaxThrowForce = {0.5f, 2.0f};
        p.throwTimerFillDuration = 1.0f;
        p.tutorialThrowDuration = 0.6f;
        p.minigameWalkSpeed = 4.0f;
        p.accelerationCurve = engine::AnimationCurve::Linear(0, 1, 1, 0);
        asset_->pathSegmentHp = 3;
        asset_->climbSpeedMultiplier = 0.5f;
        asset_->terrainsSpeedMultipliers.Add(game::TerrainType::ice, 1.5f);
        asset_->terrainsSpeedMultipliers.Add(game::TerrainType::mud, 0.5f);

        game::PlayerData firstRun;
        firstRun.currentLevel = savedLevel;
        game::SessionOptions options;
        options.dataDirectory = data_.path();
        options.makeServices = [](const game::ServiceSettings&) { return game::GameServices::Set{}; };
        session().Open(asset_, firstRun, {}, std::move(options));
    }
    ~TestSession() {
        world.Clear();
        engine::DataDirectory::Set({});
    }
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    game::GameDesignAsset& asset() { return *asset_; }
    game::Session& session() { return world.Service<game::Session>(); }
    game::PlayerData& saved() { return session().saves()->record(); }

private:
    TempDir data_;
    engine::World library_;
    game::GameDesignAsset* asset_ = nullptr;

public:
    engine::World world;  // declared last: destroyed first, before the asset it points at
};

}  // namespace testsupport
