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
// A file too large to be a save, or something that is not a regular file (a directory, a
// FIFO: refused without blocking), counts as undecodable.
//
// A file that exists but cannot be read now (permission denied, EIO, EMFILE, ENFILE...) was
// not proven undecodable, so it is never set aside or replaced: one error line is logged,
// the game plays with the record the manager holds, and every save point first reads the
// file again. While it stays unreadable, nothing is written. Once it reads, its record is
// merged with this session's (the higher level, its money plus what the session earned, the
// environments of both) and written; once it is missing, the held record is written; if it
// now fails to decode, it is set aside as above.
//
// One writer per data directory: the live manager holds a lock on "playerData.lock" there
// (engine::FileLock) from the first read to its destruction. A manager that finds the lock
// held by another instance of the game says so in one error line, plays with the record it
// read and never writes the file (nor deletes it): what the other instance saves is never
// overwritten by this one's older record. (`flexfling play` refuses to start instead.)
//
// `sim --saved-level N` sets SetSavedLevelOverride(N) before the scene loads; it is applied to
// currentLevel right after the record is first read; the rest of the record stays as loaded.
// The override is process-wide and stays until it is set again (tests reset it to nullopt).
//
// Other parts reach the record through Instance()->GetPlayerData() and change it in place.
#pragma once

#include "engine/content/TypeRegistry.h"
#include "engine/platform/FileLock.h"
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
    static constexpr const char* kLockFileName = "playerData.lock";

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
    // What reading the save file found.
    struct FileRead {
        enum Outcome { Decoded, Missing, Undecodable, Unreadable } outcome;
        PlayerData record;  // Decoded
        std::string error;  // Undecodable, Unreadable
    };
    static FileRead ReadFile(const std::filesystem::path& path);
    // The file's record with what this session added since `start` (see above).
    static PlayerData Merge(const PlayerData& file, const PlayerData& now, const PlayerData& start);

    void LoadGame();
    // Reads a file that could not be read at load time again; true if saving may go on.
    bool RetryUnreadFile(const std::filesystem::path& path);
    // Renames the unreadable file at `path` out of the way; false if that failed.
    bool MoveUnreadableAside(const std::filesystem::path& path, const std::string& reason);

    engine::FileLock lock_;  // the data directory's save lock, while this is the live manager
    bool anotherInstance_ = false;  // another instance holds it: this one never writes
    bool isInstance_ = false;
    bool keepAtFirstFrame_ = false;  // the instance sits inside the scene's tree (KeepForWholeRun.h)
    // An unreadable file is still in the way: saves must not replace it.
    bool unreadableInTheWay_ = false;
    std::string unreadableReason_;
    // The file could not be read at load time: the record as it was then, until it can.
    std::optional<PlayerData> heldSinceUnread_;
};

}  // namespace game
