/*
 * Holds the live player record in memory and mirrors it to a save file in the data directory. The
 * first instance created takes the directory lock and loads the file; saves then come from the
 * pause and destroy hooks or from callers of SaveGame. A read ends as decoded, missing,
 * undecodable or unreadable, and that outcome decides whether a save may write at once, must first
 * merge or move the old file aside, or must give up. A file found undecodable or unreadable is
 * kept, in place or under another name.
 */
#include "game/core/SaveLoadManager.h"

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "game/core/KeepForWholeRun.h"
#include "game/core/SaveFileCodec.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>

namespace game {

namespace {
// A plain pointer, cleared when the instance is destroyed: a handle kept across worlds could
// name a slot of a later world that happens to reuse the address.
SaveLoadManager*& LiveSaveLoadManager() {
    static SaveLoadManager* instance = nullptr;
    return instance;
}

// Belongs to the process rather than to an instance, so it can be set before a manager exists.
// LoadGame reads it once; a later change waits for the next load.
std::optional<int>& SavedLevelOverride() {
    static std::optional<int> level;
    return level;
}

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
}  // namespace

SaveLoadManager* SaveLoadManager::Instance() { return LiveSaveLoadManager(); }

void SaveLoadManager::SetSavedLevelOverride(std::optional<int> level) { SavedLevelOverride() = level; }

std::optional<int> SaveLoadManager::savedLevelOverride() { return SavedLevelOverride(); }

std::filesystem::path SaveLoadManager::SavePath() { return engine::DataDirectory::PathOf(kFileName); }

void SaveLoadManager::OnCreate() {
    SaveLoadManager*& instance = LiveSaveLoadManager();
    if (!instance) {
        if (IsRootObject(*this)) KeepForWholeRun(*this);
        else keepAtFirstFrame_ = true;
        instance = this;
        isInstance_ = true;
        LoadGame();
    } else if (instance != this) {
        // A duplicate, such as one brought by a reloaded scene, goes with its whole object.
        // isInstance_ is not set on this path, so its OnDestroy neither saves nor clears the live
        // pointer.
        world().Destroy(object());
    }
}

void SaveLoadManager::OnStart() {
    if (keepAtFirstFrame_) {
        keepAtFirstFrame_ = false;
        KeepForWholeRun(*this);
    }
}

void SaveLoadManager::OnDestroy() {
    if (!isInstance_) return;
    // Saving comes before the release, so the last write still happens under the directory lock.
    SaveGame();
    lock_.Release();
    LiveSaveLoadManager() = nullptr;
}

void SaveLoadManager::OnApplicationPause(bool paused) {
    if (paused && isInstance_) SaveGame();
}

// Rejects authored values the codec cannot store, because they become the first saved record when
// no file exists.
bool SaveLoadManager::CheckFields(engine::LoadContext& ctx) {
    const std::optional<SaveFileCodec::Problem> problem = SaveFileCodec::FindProblem(playerData);
    if (!problem) return true;
    engine::FieldScope scope(ctx, "playerData");
    return engine::CheckField(ctx, false, problem->field, problem->what + " (the save file cannot hold it)");
}

// Changes no state, so LoadGame and RetryUnreadFile can each react in their own way. The record is
// filled only for Decoded, the error text only for Undecodable and Unreadable.
SaveLoadManager::FileRead SaveLoadManager::ReadFile(const std::filesystem::path& path) {
    engine::Files::ReadFailure failure;
    std::optional<std::string> bytes = engine::Files::Read(path, SaveFileCodec::kMaxFileBytes, failure);
    if (!bytes) {
        switch (failure.kind) {
            case engine::Files::ReadFailure::Kind::Missing: return {FileRead::Missing, {}, {}};
            // Neither can be a save file: a save is a regular file of at most kMaxFileBytes.
            case engine::Files::ReadFailure::Kind::NotAFile:
            case engine::Files::ReadFailure::Kind::TooLarge: return {FileRead::Undecodable, {}, failure.reason};
            case engine::Files::ReadFailure::Kind::Unreadable: return {FileRead::Unreadable, {}, failure.reason};
        }
    }
    std::string error;
    auto data = std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (std::optional<PlayerData> record = SaveFileCodec::Decode(data, &error)) return {FileRead::Decoded, *record, {}};
    return {FileRead::Undecodable, {}, error};
}

void SaveLoadManager::LoadGame() {
    const std::filesystem::path path = SavePath();
    // One writer per data directory. A folder that cannot be made or locked is left to the
    // saves to report; another instance holding it means this one must never write.
    std::string why;
    if (engine::DataDirectory::Ensure(&why)) lock_ = engine::FileLock::TryAcquire(engine::DataDirectory::PathOf(kLockFileName), &why);
    // Must be settled before the file is handled: the outcomes below create or move files only
    // when no other instance holds the lock.
    if (lock_.state() == engine::FileLock::State::HeldElsewhere) {
        anotherInstance_ = true;
        engine::Log::Error("another instance of the game is using the data directory '" + engine::DataDirectory::Get().string() +
                           "': this one plays on without saving, so that its progress is not overwritten");
    }
    // What a save killed before its rename left behind.
    engine::Files::RemoveStaleTemporaries(path);
    FileRead read = ReadFile(path);
    switch (read.outcome) {
        case FileRead::Decoded: playerData = std::move(read.record); break;
        case FileRead::Missing:
            // On a first run this creates the file from the current record, before the level
            // override below is applied.
            if (!anotherInstance_) SaveGame();
            break;
        case FileRead::Undecodable:
            // The other instance deals with its own file.
            if (!anotherInstance_) MoveUnreadableAside(path, read.error);
            break;
        case FileRead::Unreadable:
            // Maybe for a moment only (EIO, EMFILE, a permission being fixed): the file may well
            // hold the player's progress, so it stays, and saves read it again first.
            heldSinceUnread_ = playerData;
            engine::Log::Error("save file " + Quoted(path) + " cannot be read now (" + read.error +
                               "); playing with the current record, the file is kept and read again at the next save");
            break;
    }
    // Applied last, so the override wins over the level just loaded. It becomes part of the live
    // record and later saves treat it like a level reached in play.
    if (const std::optional<int> level = savedLevelOverride()) {
        playerData.currentLevel = *level;
        if (heldSinceUnread_) heldSinceUnread_->currentLevel = *level;
    }
}

// Returns true when SaveGame may go on to write. While heldSinceUnread_ has a value a retry is
// pending; it holds the record as it stood when the first read failed.
bool SaveLoadManager::RetryUnreadFile(const std::filesystem::path& path) {
    FileRead read = ReadFile(path);
    switch (read.outcome) {
        case FileRead::Unreadable: return false;  // still kept; said once already
        case FileRead::Missing: break;
        case FileRead::Undecodable:
            // Cleared before the move: if the move fails, later saves go by unreadableInTheWay_
            // instead of reading the file again.
            heldSinceUnread_.reset();
            return MoveUnreadableAside(path, read.error);
        case FileRead::Decoded:
            playerData = Merge(read.record, playerData, *heldSinceUnread_);
            engine::Log::Info("save file " + Quoted(path) + " can be read again; its progress and this session's are kept");
            break;
    }
    heldSinceUnread_.reset();
    return true;
}

PlayerData SaveLoadManager::Merge(const PlayerData& file, const PlayerData& now, const PlayerData& start) {
    PlayerData out = file;
    out.currentLevel = std::max(file.currentLevel, now.currentLevel);
    // Adds only what was gained since the failed read, so the starting amount is not counted
    // twice. With 500 in the file, 100 at the start and 130 now, the result is 530; with 80 now,
    // the difference of -20 counts as 0 and 500 stays.
    const int64_t earned = std::max<int64_t>(0, int64_t(now.currentMoney) - start.currentMoney);
    out.currentMoney = int32_t(std::min<int64_t>(int64_t(file.currentMoney) + earned, std::numeric_limits<int32_t>::max()));
    // Forms a union: the file's entries keep their order and new ones follow. Without a list in
    // the current record, the file's list, or its absence, is left as it is.
    if (now.environmentsUnlocked) {
        if (!out.environmentsUnlocked) out.environmentsUnlocked.emplace();
        for (Environment e : *now.environmentsUnlocked)
            if (std::find(out.environmentsUnlocked->begin(), out.environmentsUnlocked->end(), e) ==
                out.environmentsUnlocked->end())
                out.environmentsUnlocked->push_back(e);
    }
    return out;
}

// Returns true when the path is free for a new save; on failure the file stays where it was.
bool SaveLoadManager::MoveUnreadableAside(const std::filesystem::path& path, const std::string& reason) {
    const std::string base = path.string() + kUnreadableSuffix;
    std::filesystem::path target = base;
    std::error_code ec;
    // The first free name: an earlier unreadable file is never replaced.
    for (int n = 1;; ++n) {
        // Looks at the link itself, so a dangling link counts as a taken name. A failed lookup
        // does too, since its type is not not_found.
        std::error_code statError;
        if (std::filesystem::symlink_status(target, statError).type() == std::filesystem::file_type::not_found) break;
        if (n > 10000) {
            ec = std::make_error_code(std::errc::file_exists);
            break;
        }
        // If the base name and its ".1" form are taken, the third pass tries ".2".
        target = base + "." + std::to_string(n);
    }
    if (!ec) std::filesystem::rename(path, target, ec);
    if (ec) {
        unreadableInTheWay_ = true;
        unreadableReason_ = reason;
        engine::Log::Error("save file " + Quoted(path) + " cannot be read (" + reason + ") and could not be moved aside (" +
                           ec.message() + "); it will not be overwritten, progress from now on is not saved");
        return false;
    }
    unreadableInTheWay_ = false;
    engine::Log::Error("save file " + Quoted(path) + " cannot be read (" + reason + "); moved it to " + Quoted(target) +
                       " and kept the current record");
    return true;
}

void SaveLoadManager::SaveGame() {
    if (anotherInstance_) return;  // said once, when the file was read
    const std::filesystem::path path = SavePath();
    // Comes before encoding because a successful retry may replace playerData with the merged
    // record, which is what must be written.
    if (heldSinceUnread_ && !RetryUnreadFile(path)) return;
    // An earlier move failed. The block lifts by itself if the file has gone; otherwise each save
    // tries the move again with the stored reason.
    if (unreadableInTheWay_) {
        if (!engine::Files::Exists(path)) unreadableInTheWay_ = false;
        else if (!MoveUnreadableAside(path, unreadableReason_)) return;
    }
    std::string error;
    if (!engine::DataDirectory::Ensure(&error)) {
        engine::Log::Error("cannot save progress: " + error);
        return;
    }
    // A record the file could not hold is never written: the previous file stays readable.
    const std::optional<std::vector<uint8_t>> bytes = SaveFileCodec::EncodeChecked(playerData, &error);
    if (!bytes) {
        engine::Log::Error("cannot save progress: " + error);
        return;
    }
    std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // A failed write is only logged; the record stays in memory for the next save to try.
    if (!engine::Files::WriteAtomic(path, data, &error)) engine::Log::Error("cannot save progress: " + error);
}

// Removes the file only. The record in memory is untouched, so a later save, including the one in
// OnDestroy, can create the file again.
void SaveLoadManager::DeletePlayerdata() {
    if (anotherInstance_) return;
    std::string error;
    if (!engine::Files::Delete(SavePath(), &error)) engine::Log::Error("cannot delete the save file: " + error);
}

}  // namespace game
