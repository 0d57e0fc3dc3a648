/*
 * Keeps one record in memory and moves it to and from its file without destroying a file that may
 * still hold progress. Open takes the directory lock, reads the file and sorts the result into
 * four outcomes; the state it leaves in anotherInstance_, heldSinceUnread_ and unreadableInTheWay_
 * decides what a later Save must settle first. Save then encodes the record and replaces the file.
 * Failures are logged rather than returned, so callers simply go on with the record in memory.
 */
#include "game/save/SaveStore.h"

#include "engine/platform/FileLock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "game/save/SaveFileCodec.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <system_error>

namespace game {

namespace {
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The store's directory, made if it is missing (as engine::DataDirectory::Ensure does).
bool EnsureDirectory(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return true;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        *error = "cannot create data directory '" + dir.string() + "': " + (ec ? ec.message() : "not a directory");
        return false;
    }
    return true;
}
}  // namespace

// path_ is built from directory_, not from the moved-from parameter; this relies on directory_
// being declared before path_ in the class.
SaveStore::SaveStore(std::filesystem::path directory, PlayerData firstRun)
    : directory_(std::move(directory)), path_(directory_ / kFileName), record_(std::move(firstRun)) {}

SaveStore::FileRead SaveStore::ReadFile(const std::filesystem::path& path) {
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
    // The span borrows the string's buffer, so `bytes` has to outlive the Decode call.
    auto data = std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (std::optional<PlayerData> record = SaveFileCodec::Decode(data, &error)) return {FileRead::Decoded, *record, {}};
    return {FileRead::Undecodable, {}, error};
}

void SaveStore::Open(std::optional<int> levelOverride, std::optional<int32_t> moneyOverride,
                     std::optional<std::vector<Environment>> environmentsOverride) {
    const std::filesystem::path& path = path_;
    // One writer per data directory. A folder that cannot be made or locked is left to the
    // saves to report; another instance holding it means this one must never write.
    std::string why;
    if (EnsureDirectory(directory_, &why)) lock_ = engine::FileLock::TryAcquire(directory_ / kLockFileName, &why);
    if (lock_.state() == engine::FileLock::State::HeldElsewhere) {
        anotherInstance_ = true;
        engine::Log::Error("another instance of the game is using the data directory '" + directory_.string() +
                           "': this one plays on without saving, so that its progress is not overwritten");
    }
    // What a save killed before its rename left behind.
    engine::Files::RemoveStaleTemporaries(path);
    FileRead read = ReadFile(path);
    switch (read.outcome) {
        case FileRead::Decoded: record_ = std::move(read.record); break;
        case FileRead::Missing:
            // This runs before the overrides below are applied, so the new file gets the first-run
            // values, not the overridden ones.
            if (!anotherInstance_) Save();
            break;
        case FileRead::Undecodable:
            // The other instance deals with its own file.
            if (!anotherInstance_) MoveUnreadableAside(read.error);
            break;
        case FileRead::Unreadable:
            // Maybe for a moment only (EIO, EMFILE, a permission being fixed): the file may well
            // hold the player's progress, so it stays, and saves read it again first.
            heldSinceUnread_ = record_;
            engine::Log::Error("save file " + Quoted(path) + " cannot be read now (" + read.error +
                               "); playing with the current record, the file is kept and read again at the next save");
            break;
    }
    // The baseline gets the same overrides as the record, or Merge would take an override for
    // earnings: with 100 held and money overridden to 500, it would add 400 to the file's money.
    for (PlayerData* r : {&record_, heldSinceUnread_ ? &*heldSinceUnread_ : nullptr}) {
        if (!r) continue;
        if (levelOverride) r->currentLevel = *levelOverride;
        if (moneyOverride) r->currentMoney = *moneyOverride;
        if (environmentsOverride) r->environmentsUnlocked = environmentsOverride;
    }
}

// Needs heldSinceUnread_ to be set, as the merge dereferences it; Save checks that first. Every
// outcome but Unreadable clears it, so a session's earnings are merged in only once.
bool SaveStore::RetryUnreadFile() {
    const std::filesystem::path& path = path_;
    FileRead read = ReadFile(path);
    switch (read.outcome) {
        case FileRead::Unreadable: return false;  // still kept; said once already
        case FileRead::Missing: break;
        case FileRead::Undecodable:
            // From here on unreadableInTheWay_ takes over: if the move fails, later saves retry
            // the move instead of reading the file again.
            heldSinceUnread_.reset();
            return MoveUnreadableAside(read.error);
        case FileRead::Decoded:
            // Assigning into record_ keeps references handed out by record() valid, though the
            // values behind them may change during a save.
            record_ = Merge(read.record, record_, *heldSinceUnread_);
            engine::Log::Info("save file " + Quoted(path) + " can be read again; its progress and this session's are kept");
            break;
    }
    heldSinceUnread_.reset();
    return true;
}

// With level 7 and money 300 in the file, and a session that went from money 100 to 150 at level
// 3, the result is level 7 and money 350.
PlayerData SaveStore::Merge(const PlayerData& file, const PlayerData& now, const PlayerData& start) {
    PlayerData out = file;
    out.currentLevel = std::max(file.currentLevel, now.currentLevel);
    // The subtraction is done in 64 bits so it cannot overflow. A session that spent more than it
    // earned counts as 0, leaving the file's money as it was.
    const int64_t earned = std::max<int64_t>(0, int64_t(now.currentMoney) - start.currentMoney);
    // The sum is capped before narrowing: 2147483600 plus 100 earned becomes 2147483647 instead of
    // wrapping to a negative amount, which the encoder would refuse.
    out.currentMoney = int32_t(std::min<int64_t>(int64_t(file.currentMoney) + earned, std::numeric_limits<int32_t>::max()));
    // No list in this session leaves the file's list alone; an empty one still turns a missing
    // list into an empty list. The file's entries keep their order, and new ones are appended once
    // each.
    if (now.environmentsUnlocked) {
        if (!out.environmentsUnlocked) out.environmentsUnlocked.emplace();
        for (Environment e : *now.environmentsUnlocked)
            if (std::find(out.environmentsUnlocked->begin(), out.environmentsUnlocked->end(), e) ==
                out.environmentsUnlocked->end())
                out.environmentsUnlocked->push_back(e);
    }
    return out;
}

bool SaveStore::MoveUnreadableAside(const std::string& reason) {
    const std::filesystem::path& path = path_;
    const std::string base = path.string() + kUnreadableSuffix;
    std::filesystem::path target = base;
    std::error_code ec;
    // The first free name: an earlier unreadable file is never replaced.
    for (int n = 1;; ++n) {
        std::error_code statError;
        // symlink_status does not follow links, so a dangling link counts as a taken name. A
        // failed status query counts as taken too, since its type is not not_found.
        if (std::filesystem::symlink_status(target, statError).type() == std::filesystem::file_type::not_found) break;
        // Bounds the search when no name ever looks free; the last one tried ends in ".10000".
        if (n > 10000) {
            ec = std::make_error_code(std::errc::file_exists);
            break;
        }
        target = base + "." + std::to_string(n);
    }
    if (!ec) std::filesystem::rename(path, target, ec);
    if (ec) {
        // The reason is kept so that a later Save can retry the move and log the original cause
        // without decoding the file again.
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

void SaveStore::Save() {
    if (anotherInstance_) return;  // said once, when the file was read
    const std::filesystem::path& path = path_;
    // A retry that fails to move an undecodable file aside also returns false, so this save stops
    // here and the next one enters the branch below.
    if (heldSinceUnread_ && !RetryUnreadFile()) return;
    if (unreadableInTheWay_) {
        // Someone may have removed the file meanwhile; nothing is then left to protect and a fresh
        // one can be written.
        if (!engine::Files::Exists(path)) unreadableInTheWay_ = false;
        else if (!MoveUnreadableAside(unreadableReason_)) return;
    }
    std::string error;
    // Checked at each save because the directory may have been impossible to create at Open, or
    // may have disappeared since.
    if (!EnsureDirectory(directory_, &error)) {
        engine::Log::Error("cannot save progress: " + error);
        return;
    }
    // A record the file could not hold is never written: the previous file stays readable.
    const std::optional<std::vector<uint8_t>> bytes = SaveFileCodec::EncodeChecked(record_, &error);
    if (!bytes) {
        engine::Log::Error("cannot save progress: " + error);
        return;
    }
    // The length is passed explicitly because the encoded bytes contain zeros.
    std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!engine::Files::WriteAtomic(path, data, &error)) engine::Log::Error("cannot save progress: " + error);
}

// Leaves heldSinceUnread_ and unreadableInTheWay_ alone: once the file is gone, the next Save
// finds it missing and clears them itself.
void SaveStore::DeleteFile() {
    if (anotherInstance_) return;
    std::string error;
    if (!engine::Files::Delete(path_, &error)) engine::Log::Error("cannot delete the save file: " + error);
}

}  // namespace game
