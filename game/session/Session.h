// Session: the run's game state, one per world, asked for with world().Service<Session>():
// the design asset, the saved record and its store, the outside services, the run's options
// and the player. The app opens it before the scene loads (Open, through the headless
// runner's `prepare` step or the play command's set-up), so every component finds it ready
// from its OnCreate on, whatever the order of the scene file.
//
// Open(content, options) reads content/session.json (kAsset): its root carries GameDesign
// (the design asset), SaveLoadManager (the first-run record) and SDKManager (the services'
// settings). It opens the store (reading the save file, then applying options.savedLevel)
// and makes and starts the services (GameServices.h), in that order. A session opens once.
//
// The record is saved at every save point the game reaches (LevelFlow), when the
// application goes to the background, and when the session ends (the world is destroyed, at
// the end of the run, after every component's OnDestroy). Services stop after that save.
//
// Before Open (a unit test's bare world) the session has no design, no store and no
// services: design() and saves() read null, savedLevel() reads 0, and the design queries
// answer as for an empty design.
//
// The player (`player`) is the object of the scene's player controller, set by it when it is
// created: how the level's parts find him without knowing his class.
//
// Not here: the rules that move between levels (flow/LevelFlow.h), the per-level registries
// (track/SegmentRegistry.h, track/PathNetwork.h).
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/World.h"
#include "game/core/GameDesignAsset.h"
#include "game/save/PlayerData.h"
#include "game/save/SaveStore.h"
#include "game/services/GameServices.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class ContentLibrary;
class Object;
}  // namespace engine

namespace game {

// What the app sets a run up with.
struct SessionOptions {
    // The level the run starts on, whatever the save file says (nullopt: the file's own).
    std::optional<int> savedLevel;
    // The money and unlocked environments it starts with (nullopt: the file's own): a
    // recording's header replays the record its session began with.
    std::optional<int32_t> savedMoney;
    std::optional<std::vector<Environment>> savedEnvironments;
    // Where the save file and the analytics queue live; empty: engine::DataDirectory's.
    std::filesystem::path dataDirectory;
    // False for a tool's runs (`solve`): no analytics service, nothing queued.
    bool analytics = true;
    // The services the run uses instead of the build's own (GameServices::Make); empty: those.
    GameServices::Factory makeServices;
};

class Session : public engine::WorldService {
public:
    static constexpr const char* kAsset = "session";

    explicit Session(engine::World& world);
    ~Session() override;

    // Opens the run from content/session.json (see the header comment). False, with `error`
    // naming what is missing, when that file does not load or lacks one of its components;
    // nothing is opened then.
    bool Open(engine::ContentLibrary& content, SessionOptions options, std::string& error);
    // Opens the run from values (tests, tools without content). `design` must outlive the
    // session; null plays with an empty design.
    void Open(const GameDesignAsset* design, PlayerData firstRun, ServiceSettings services, SessionOptions options);
    bool isOpen() const { return open_; }
    // The design asset the session file names, as Open reads it, for tools that read the
    // design without playing (`solve`'s limit). Null, with `error`, when there is none.
    static const GameDesignAsset* DesignOf(engine::ContentLibrary& content, std::string& error);
    const SessionOptions& options() const { return options_; }

    // ---- the design ----
    // The design asset; null before Open or when the session file names none.
    const GameDesignAsset* design() const { return design_; }
    // The level template to play now: levels[saved currentLevel mod number of levels]; null
    // when there are no levels. LevelIndexToSpawn is that index, -1 without levels.
    const engine::Object* LevelToSpawn() const;
    int LevelIndexToSpawn() const;
    // The factor stored for `terrainType`. The design must hold every terrain a level uses;
    // a missing one is logged as an error and reads as 1 (speed unchanged).
    float TerrainSpeedMultiplier(TerrainType terrainType) const;

    // ---- the saved record ----
    // The store; null before Open.
    SaveStore* saves() { return saves_.get(); }
    const SaveStore* saves() const { return saves_.get(); }
    // The saved current level; 0 before Open.
    int32_t savedLevel() const { return saves_ ? saves_->record().currentLevel : 0; }
    // Writes the record (a save point); nothing before Open.
    void Save();

    // ---- the services ----
    // Null before Open.
    GameServices* services() { return services_.get(); }

    // ---- the player ----
    engine::ObjectHandle player;

    void OnApplicationPause(bool paused) override;

private:
    engine::World& world_;
    bool open_ = false;
    SessionOptions options_;
    const GameDesignAsset* design_ = nullptr;
    std::unique_ptr<SaveStore> saves_;
    std::unique_ptr<GameServices> services_;  // declared last: stops before the store goes
};

}  // namespace game
