// SaveStore: the saved record (PlayerData) and its file, for one run. The session (Session.h)
// owns the one store of a run and opens it before the scene loads.
//
// Open() reads the file at once. The file is "playerData.dat" in the directory the store is
// given, encoded by SaveFileCodec and always replaced atomically. It is written when Open
// finds no file (creating it from the record the store holds: on a first run the authored
// first-run record, SaveLoadManager's `playerData`), at every save point of the game (the
// end of an attempt, a scene reload, the application going to the background) and when the
// session ends. A failed write is logged; the record is unaffected and the next save point
// tries again. A record the file cannot hold (SaveFileCodec::Problem: a negative level or
// money, too many environments) is not written: the error is logged and the previous file
// stays. Temporary files a killed save left behind are removed when the file is first read.
//
// A file that exists but cannot be decoded (damaged, cut short, from a newer build, not a
// save file at all) is never overwritten: it is renamed to "playerData.dat.unreadable" (or
// ".unreadable.1", ".unreadable.2"... if earlier ones exist) and one error line in the log
// names it and the reason. The store keeps the record it held and the next save creates a
// fresh file. If the rename itself fails, saves are skipped (and logged) until it succeeds.
// A file too large to be a save, or something that is not a regular file (a directory, a
// FIFO: refused without blocking), counts as undecodable.
//
// A file that exists but cannot be read now (permission denied, EIO, EMFILE, ENFILE...) was
// not proven undecodable, so it is never set aside or replaced: one error line is logged,
// the game plays with the record the store holds, and every save point first reads the
// file again. While it stays unreadable, nothing is written. Once it reads, its record is
// merged with this session's (the higher level, its money plus what the session earned, the
// environments of both) and written; once it is missing, the held record is written; if it
// now fails to decode, it is set aside as above.
//
// One writer per data directory: from Open to its destruction the store holds a lock on
// "playerData.lock" beside the file (engine::FileLock). A store that finds the lock held by
// another instance of the game says so in one error line, plays with the record it read and
// never writes the file (nor deletes it): what the other instance saves is never overwritten
// by this one's older record. (`flexfling play` refuses to start instead.)
//
// A saved-level override (`sim --saved-level N`, a recording's header) is applied to
// currentLevel right after the file is read; the rest of the record stays as loaded.
//
// Parts of the game change the record in place through record() (the session's record()).
#pragma once

#include "engine/platform/FileLock.h"
#include "game/save/PlayerData.h"

#include <filesystem>
#include <optional>
#include <string>

namespace game {

class SaveStore {
public:
    static constexpr const char* kFileName = "playerData.dat";
    static constexpr const char* kUnreadableSuffix = ".unreadable";
    static constexpr const char* kLockFileName = "playerData.lock";

    // A store of the file kFileName in `directory`, holding `firstRun` until Open reads the file.
    SaveStore(std::filesystem::path directory, PlayerData firstRun);

    // Reads the file (see the header comment), then applies `levelOverride` to currentLevel.
    // The overrides replace those fields of what was read (a run's options, a replay's header).
    void Open(std::optional<int> levelOverride = std::nullopt, std::optional<int32_t> moneyOverride = std::nullopt,
              std::optional<std::vector<Environment>> environmentsOverride = std::nullopt);

    // The live record: the same object on every call.
    PlayerData& record() { return record_; }
    const PlayerData& record() const { return record_; }
    // Writes the live record to the file.
    void Save();
    // Tool command: deletes the file; the live record stays, so the next save writes it.
    void DeleteFile();

    const std::filesystem::path& path() const { return path_; }
    // Another instance holds the data directory: this store never writes.
    bool anotherInstance() const { return anotherInstance_; }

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

    // Reads a file that could not be read at load time again; true if saving may go on.
    bool RetryUnreadFile();
    // Renames the unreadable file out of the way; false if that failed.
    bool MoveUnreadableAside(const std::string& reason);

    std::filesystem::path directory_;
    engine::FileLock lock_;         // the directory's save lock, from Open on
    bool anotherInstance_ = false;  // another instance holds it: this store never writes
    std::filesystem::path path_;
    PlayerData record_;
    // An unreadable file is still in the way: saves must not replace it.
    bool unreadableInTheWay_ = false;
    std::string unreadableReason_;
    // The file could not be read at load time: the record as it was then, until it can.
    std::optional<PlayerData> heldSinceUnread_;
};

}  // namespace game
