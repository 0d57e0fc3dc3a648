// A durable, bounded, ordered queue of events waiting to be uploaded.
//
// Model: each event is a JSON object to which Append adds "seq", a sequence number that grows
// by one per event over the queue's whole life (across runs), so a receiver can drop a
// duplicate by it. The queue lives in a folder of the data directory:
//   events.jsonl  one event per line, oldest first. Append writes a line with one write() to
//                 a file opened for appending, so a kill leaves at most the line being
//                 written torn; a line counts only with its newline, and a torn or damaged
//                 line is skipped (and counted) when the queue is opened again.
//   events.state  {"doneThrough":N,"dropped":D}, replaced atomically (Files::WriteAtomic):
//                 every event up to N is finished (delivered, or dropped by the bound), and D
//                 events were dropped in all. Lines up to N still in events.jsonl are dead.
//   events.lock   held (flock) while a queue is open: one queue per folder and process.
// At most `maxEvents` events wait: appending beyond that drops the oldest, counted. Acknowledge
// finishes a prefix after the receiver confirmed it. Maintain, called from one thread (the
// uploader's, never the game's), does the slow work: it writes events.state, flushes the
// events file to the disk and, once dead lines outweigh the living ones, rewrites the file
// with only the waiting events; an append made during the rewrite waits only for the final
// rename. The state is always written before dead lines are removed, so a crash at any point
// loses no waiting event and never reuses a sequence number.
// Append, Front, Acknowledge and the getters are thread-safe and short (no I/O but one write).
// A queue opened in memory (OpenInMemory) keeps the same rules without files.
//
// Not here: sending (EventUploader.h), the events' own fields, several processes sharing one
// queue (the second one is refused).
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct QueueLimits {
    std::size_t maxEvents = 1000;       // events waiting at most; the oldest go first
    std::size_t maxRecordBytes = 4096;  // one event's line at most; longer ones are refused
};

struct QueuedEvent {
    uint64_t seq = 0;
    std::string line;  // the event as JSON text, "seq" included, without the newline
};

// What opening found in the files.
struct QueueOpenReport {
    std::size_t restored = 0;       // events waiting from earlier runs
    std::size_t damagedLines = 0;   // lines skipped: torn, not JSON, not an event, too long
    bool tornLastLine = false;      // the last line had no newline (a write cut short)
    std::size_t droppedAtOpen = 0;  // waiting events beyond the bound, dropped oldest first
    bool stateDamaged = false;      // events.state could not be read; finished events may return
};

class EventQueue {
public:
    static constexpr const char* kEventsFile = "events.jsonl";
    static constexpr const char* kStateFile = "events.state";
    static constexpr const char* kLockFile = "events.lock";

    // Opens (creating it if needed) the queue in `dir`. Null, with the reason in `error`, if
    // the folder cannot be used or another queue holds it.
    static std::shared_ptr<EventQueue> Open(const std::filesystem::path& dir, QueueLimits limits,
                                            std::string* error = nullptr);
    // A queue that keeps its events in memory only (they are lost with the process).
    static std::shared_ptr<EventQueue> OpenInMemory(QueueLimits limits);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Adds `record` (a JSON object; a "seq" it carries is replaced) and returns its sequence
    // number; 0 if it was refused (not an object, or its line would exceed maxRecordBytes).
    // If the file cannot be written the event waits in memory until Maintain rewrites the file.
    uint64_t Append(const nlohmann::json& record);
    // Copies of the oldest `max` waiting events, oldest first.
    std::vector<QueuedEvent> Front(std::size_t max) const;
    // Finishes every waiting event up to `throughSeq` (a receiver confirmed them).
    void Acknowledge(uint64_t throughSeq);
    // The slow work (see above). One thread only. Returns false if a file operation failed
    // (it is tried again at the next call).
    bool Maintain();

    std::size_t size() const;
    // Events dropped by the bound over the queue's whole life.
    uint64_t droppedTotal() const;
    // The sequence number the next event gets.
    uint64_t nextSeq() const;
    // Whether every waiting event is in the file (false after a failed write, until Maintain).
    bool allWritten() const;
    const QueueOpenReport& openReport() const { return report_; }
    const std::filesystem::path& dir() const { return dir_; }
    bool persistent() const { return !dir_.empty(); }

private:
    EventQueue(std::filesystem::path dir, QueueLimits limits);
    bool Load(std::string* error);
    // Appends `line` and a newline to the events file; false if it was not written whole.
    bool WriteLine(const std::string& line);
    // Rewrites events.jsonl with the waiting events (see the header). Called without the lock.
    bool Compact();
    bool WriteState(uint64_t doneThrough, uint64_t dropped);
    void DropOldestLocked();

    std::filesystem::path dir_;  // empty: in memory
    QueueLimits limits_;
    QueueOpenReport report_;

    mutable std::mutex mutex_;
    std::deque<QueuedEvent> events_;
    uint64_t nextSeq_ = 1;
    uint64_t doneThrough_ = 0;  // every event up to it is finished
    uint64_t dropped_ = 0;
    uint64_t savedDoneThrough_ = 0, savedDropped_ = 0;  // as events.state holds them
    std::size_t deadLines_ = 0;  // lines in the file of finished events
    bool fileBroken_ = false;    // a write failed: the file lacks waiting events
    bool unsynced_ = false;      // appended since the last flush to the disk
    int fd_ = -1;                // events.jsonl, opened for appending
    int lockFd_ = -1;
};

}  // namespace engine
