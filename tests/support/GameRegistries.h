// The two long-lived registries for game unit tests, without content files: a design asset in
// an inert library world, a GameDesign pointing at it and a SaveLoadManager saving into a
// temporary data directory, all created in `world` before anything else the test adds.
//     testsupport::GameRegistries reg;
//     reg.asset().pathSegmentHp = 3;          // before the objects under test are created
//     auto& o = reg.world.CreateObject("Segment");
// The design asset starts with the values below; tests change what they need.
#pragma once

#include "engine/platform/DataDirectory.h"
#include "engine/scene/World.h"
#include "game/core/GameDesign.h"
#include "game/core/GameDesignAsset.h"
#include "game/core/SaveLoadManager.h"
#include "support/TempDir.h"

namespace testsupport {

class GameRegistries {
public:
    explicit GameRegistries(int savedLevel = 0) {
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

        world.BeginLoad();
        engine::Object& registries = world.CreateObject("Registries");
        auto& design = registries.AddComponent<game::GameDesign>();
        design.gameDesignAsset.name = "design";
        design.gameDesignAsset.asset = asset_;
        auto& saves = registries.AddComponent<game::SaveLoadManager>();
        saves.playerData.currentLevel = savedLevel;
        world.EndLoad();
    }
    ~GameRegistries() {
        world.Clear();
        engine::DataDirectory::Set({});
    }
    GameRegistries(const GameRegistries&) = delete;
    GameRegistries& operator=(const GameRegistries&) = delete;

    game::GameDesignAsset& asset() { return *asset_; }
    game::PlayerData& saved() { return game::SaveLoadManager::Instance()->GetPlayerData(); }

private:
    TempDir data_;
    engine::World library_;
    game::GameDesignAsset* asset_ = nullptr;

public:
    engine::World world;  // declared last: destroyed first, before the asset it points at
};

}  // namespace testsupport
