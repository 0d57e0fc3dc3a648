/*
 * Sets up a run and answers questions about its design and saved record. The Open that takes
 * content checks the session object and its components, then hands their values to the other Open,
 * which builds the store before the services and starts the services last. Level lookups combine
 * the store's current level with the design's list at each call, so a change to the record shows
 * at the next lookup. Pausing and destruction both save through Save, which does nothing until a
 * store exists.
 */
#include "game/session/Session.h"

#include "engine/content/ContentLibrary.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Log.h"
#include "engine/scene/Object.h"
#include "game/core/GameDesign.h"
#include "game/save/SaveLoadManager.h"
#include "game/services/SDKManager.h"

#include <vector>

namespace game {

Session::Session(engine::World& world) : world_(world) {}

Session::~Session() {
    // The end of the run is a save point; the services stop afterwards (members).
    Save();
}

namespace {
// The session file's root, or null with `error` naming the first problem the library found.
const engine::Object* SessionRoot(engine::ContentLibrary& content, std::string& error) {
    const engine::Object* root = content.Asset(Session::kAsset);
    if (root) return root;
    // The library names the file, the object and the field of each problem.
    const std::vector<std::string>& problems = content.errors();
    // The first problem is quoted and the rest are counted: three problems give the first one's
    // text and " (and 2 more, in the log)".
    if (problems.empty()) error = std::string(Session::kAsset) + ".json: the run's session file did not load";
    else error = problems.front() + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more, in the log)" : "");
    return nullptr;
}
}  // namespace

const GameDesignAsset* Session::DesignOf(engine::ContentLibrary& content, std::string& error) {
    const engine::Object* root = SessionRoot(content, error);
    if (!root) return nullptr;
    const GameDesign* design = root->GetComponent<GameDesign>();
    // A missing component and a component without an asset both end as null here; the message
    // below tells them apart by testing design again.
    const GameDesignAsset* asset = design ? design->gameDesignAsset.get() : nullptr;
    if (!asset)
        error = std::string(kAsset) + ".json: " + root->name() + ": " +
                (design ? "GameDesign names no design asset" : "has no GameDesign component");
    return asset;
}

bool Session::Open(engine::ContentLibrary& content, SessionOptions options, std::string& error) {
    const std::string file = std::string(kAsset) + ".json";
    const engine::Object* root = SessionRoot(content, error);
    if (!root) return false;
    const GameDesign* design = root->GetComponent<GameDesign>();
    const SaveLoadManager* firstRun = root->GetComponent<SaveLoadManager>();
    const SDKManager* services = root->GetComponent<SDKManager>();
    // Names the first absent component in this order; if both SaveLoadManager and SDKManager are
    // absent, the error mentions SaveLoadManager.
    const char* missing = !design ? "GameDesign" : !firstRun ? "SaveLoadManager" : !services ? "SDKManager" : nullptr;
    if (missing) {
        error = file + ": " + root->name() + ": has no " + missing + " component";
        return false;
    }
    // Unlike a missing component, a missing asset does not stop the run: a null design is passed
    // on, and the design queries have their own answers for it.
    if (!design->gameDesignAsset)
        engine::Log::Error(file + ": GameDesign has no gameDesignAsset; the design reads as empty");
    Open(design->gameDesignAsset.get(), firstRun->playerData, services->settings(), std::move(options));
    return true;
}

void Session::Open(const GameDesignAsset* design, PlayerData firstRun, ServiceSettings services, SessionOptions options) {
    // A repeat call returns before touching anything, so the first run's design, store and
    // services stay in place.
    if (open_) return;
    open_ = true;
    options_ = std::move(options);
    // Kept as a plain pointer without ownership.
    design_ = design;
    const std::filesystem::path dir =
        options_.dataDirectory.empty() ? engine::DataDirectory::Get() : options_.dataDirectory;
    saves_ = std::make_unique<SaveStore>(dir, std::move(firstRun));
    // Passed as optionals, so an option left unset stays distinct from a real value such as level
    // 0 or no money.
    saves_->Open(options_.savedLevel, options_.savedMoney, options_.savedEnvironments);
    // The factory must run before the settings are moved into GameServices on the next statement,
    // or it would read moved-from strings.
    GameServices::Set made = options_.makeServices ? options_.makeServices(services)
                                                   : GameServices::Make(services, dir, options_.analytics);
    services_ = std::make_unique<GameServices>(std::move(services), std::move(made));
    services_->Start(world_);
}

int Session::LevelIndexToSpawn() const {
    if (!design_ || design_->levels.empty()) return -1;
    const long long level = savedLevel();
    const long long n = static_cast<long long>(design_->levels.size());
    // The second remainder brings a negative level into range: with 5 levels, 7 gives 2, while -1
    // gives -1, then 4 after adding 5, and stays 4. The signed copy of the size matters, as an
    // unsigned operand would turn -1 into a huge number.
    return static_cast<int>(((level % n) + n) % n);
}

const engine::Object* Session::LevelToSpawn() const {
    const int i = LevelIndexToSpawn();
    // The negative index covers both no design and no levels, so design_ is not dereferenced in
    // either case.
    return i < 0 ? nullptr : design_->levels[static_cast<std::size_t>(i)].get();
}

// Find gives a pointer, so a stored factor of 0 is returned as it is and not taken for a missing
// entry. With no design at all, the error is logged too.
float Session::TerrainSpeedMultiplier(TerrainType terrainType) const {
    if (design_)
        if (const float* v = design_->terrainsSpeedMultipliers.Find(terrainType)) return *v;
    engine::Log::Error("design: terrainsSpeedMultipliers has no entry for '" + std::string(engine::EnumName(terrainType)) +
                       "'; using 1");
    return 1.0f;
}

void Session::Save() {
    if (saves_) saves_->Save();
}

// The record is written before the services hear of the pause, so the save does not wait on their
// work. Either step is skipped before Open.
void Session::OnApplicationPause(bool paused) {
    if (paused) Save();
    if (services_) services_->OnApplicationPause(paused);
}

}  // namespace game
