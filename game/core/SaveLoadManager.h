// SaveLoadManager: owns the saved record (PlayerData) and its file.
//
// Lifetime: the first SaveLoadManager created becomes Instance(), its object is kept across
// scene loads (made a root of its own on its first frame if it sits inside the scene's tree,
// see KeepForWholeRun.h), and it loads the save file at once (LoadGame). A later one (the copy in a
// reloaded scene) destroys its own object at the end of that frame and neither loads nor
// saves. Instance() reads null before the first one and again once it is destroyed.
//
// The file is "playerData.dat" in the platform's data directory (engine::DataDirectory),
// encoded by SaveFileCodec and always replaced atomically. It is written when the manager
// finds no file (creating it from the record it holds: on a first run the authored initial
// `playerData`), when the application is paused (not when it resumes), and when the live
// manager is destroyed. A failed write is logged; the record is unaffected and the next save
// point tries again. A record the file cannot hold (SaveFileCodec::Problem: a negative level
// or money, too many environments) is not written: the error is logged and the previous file
// stays. Temporary files a killed save left behind are removed when the file is first read.
//
// A file that exists but cannot be decoded (damaged, cut short, from a newer build, not a
// save file at all) is never overwritten: it is renamed to "playerData.dat.unreadable" (or
// ".unreadable.1", ".unreadable.2"... if earlier ones exist) and one error line in the log
// names it and the reason. The manager keeps the record it held and the next save creates a
// fresh file. If the rename itself fails, saves are skipped (and logged) until it succeeds.
//
// `sim --saved-level N` sets SetSavedLevelOverride(N) before the scene loads; it is applied to
// currentLevel right after the record is first read; the rest of the record stays as loaded.
// The override is process-wide and stays until it is set again (tests reset it to nullopt).
//
// Other parts reach the record through Instance()->GetPlayerData() and change it in place.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/scene/Component.h"
#include "game/core/PlayerData.h"

#include <filesystem>
#include <optional>
#include <string>

namespace game {

class SaveLoadManager : public engine::Component {
public:
    static constexpr const char* kFileName = "playerData.dat";
    static constexpr const char* kUnreadableSuffix = ".unreadable";

    static SaveLoadManager* Instance();
    // The level a run starts on, whatever the save file says (nullopt: the file's own).
    static void SetSavedLevelOverride(std::optional<int> level);
    static std::optional<int> savedLevelOverride();
    // The save file's path in the current data directory.
    static std::filesystem::path SavePath();

    // Authored: the record a first run starts with; afterwards the live record.
    PlayerData playerData;

    // The live record: the same object on every call.
    PlayerData& GetPlayerData() { return playerData; }
    // Writes the live record to the save file.
    void SaveGame();
    // Tool command: deletes the save file; the live record stays, so the next save writes it.
    void DeletePlayerdata();

    // The authored record must be one the save file can hold.
    bool CheckFields(engine::LoadContext& ctx);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    static void Describe(engine::TypeBuilder<SaveLoadManager>& t) {
        t.Field("playerData", &SaveLoadManager::playerData);
    }

private:
    void LoadGame();
    // Renames the unreadable file at `path` out of the way; false if that failed.
    bool MoveUnreadableAside(const std::filesystem::path& path, const std::string& reason);

    bool isInstance_ = false;
    bool keepAtFirstFrame_ = false;  // the instance sits inside the scene's tree (KeepForWholeRun.h)
    // An unreadable file is still in the way: saves must not replace it.
    bool unreadableInTheWay_ = false;
    std::string unreadableReason_;
};

}  // namespace game
