// A durable, bounded, ordered queue of events waiting to be uploaded.
//
// Model: each event is a JSON object to which Append adds "seq", a sequence number that grows
// over the queue's whole life (across runs) and is never given twice, so a receiver can drop a
// duplicate by it. The queue lives in a folder of the data directory:
//   events.jsonl  one event per line, oldest first. Append writes a line with one write() to
//                 a file opened for appending, so a kill leaves at most the line being
//                 written torn; a line counts only with its newline, and a torn or damaged
//                 line is skipped (and counted) when the queue is opened again. A rewrite
//                 that leaves no event writes one line {"reservedThrough":R} instead, so the
//                 numbers used survive the loss of events.state.
//   events.state  {"doneThrough":N,"dropped":D,"droppedUnanswered":U,"sentThrough":S,
//                 "reservedThrough":R}, replaced atomically (Files::WriteAtomic): every event
//                 up to N is finished (delivered, or dropped by the bound); D events were
//                 dropped before they were ever sent, U after a send that got no answer (the
//                 receiver may hold them); every event up to S was sent at least once; no
//                 number up to R may be given again. Lines up to N in events.jsonl are dead.
//   events.lock   held (flock) while a queue is open: one queue per folder and process.
// Numbers: a number is given only once it is on the disk. Normally its event's line keeps
// it: Open goes on above every number the files show. While lines cannot be written (a write
// failed, until Maintain rewrites the file) an event leaves the device only with a number of
// a block of kReserveBlock reserved in events.state, written before the first of them is
// given (Append reserves when the block runs out, Maintain when half is given: one atomic
// write per block, none per event); if that cannot be written either (a full disk), events
// wait unnumbered in memory (bounded like the rest) and are numbered, in order, once it
// can. A line torn by a kill takes its number back: its event was never handed out. A clean
// close gives back reserved numbers not given; after a kill in such a spell the rest of the
// block is skipped, never reused. Numbers stop at kMaxSeq (2^53, exact in every JSON reader):
// a line or state claiming more is damage, and a folder whose numbers are used up is refused.
// At most `maxEvents` events wait: appending beyond that drops the oldest, counted. Acknowledge
// finishes a prefix after the receiver confirmed it. Maintain, called from one thread (the
// uploader's, never the game's), does the slow work: it writes events.state, flushes the
// events file to the disk and, once dead lines outweigh the living ones, rewrites the file
// with only the waiting events; an append made during the rewrite waits only for the final
// rename. The state is always written before dead lines are removed, so a crash at any point
// loses no waiting event and never reuses a sequence number.
// Opening reads events.jsonl as Files::Read reads: a FIFO, a device or anything else that is
// not a regular file is refused without blocking (Open fails), and at most kMaxReadBytes of
// its end are read (the newest events; a longer file is damage and its head is left out),
// keeping only the newest `maxEvents` events while reading.
// Append, Front, Acknowledge and the getters are thread-safe and short (no I/O but one write,
// and one atomic write per reserved block while lines cannot be written). A failed write is kept for TakeWriteFailure, so the
// game's thread can log it (the uploader's thread never logs).
// A queue opened in memory (OpenInMemory) keeps the same rules without files; its numbers
// start at 1 in each process, so its owner must tell a receiver they are not the durable ones.
//
// Not here: sending (EventUploader.h), the events' own fields, several processes sharing one
// queue (the second one is refused).
#pragma once

#include "engine/platform/FileLock.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct QueueLimits {
    std::size_t maxEvents = 1000;       // events waiting at most; the oldest go first
    std::size_t maxRecordBytes = 4096;  // one event's line at most; longer ones are refused
    // The end of events.jsonl read at open, at most: twice what `maxEvents` lines can fill.
    std::size_t maxReadBytes() const;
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
    uint64_t skippedBytes = 0;      // the head of an events file longer than maxReadBytes, not read
};

class EventQueue {
public:
    static constexpr const char* kEventsFile = "events.jsonl";
    static constexpr const char* kStateFile = "events.state";
    static constexpr const char* kLockFile = "events.lock";
    // Numbers reserved at a time (see the header).
    static constexpr uint64_t kReserveBlock = 256;
    // The highest number ever given: 2^53, the largest integer every JSON reader holds exactly.
    static constexpr uint64_t kMaxSeq = uint64_t(1) << 53;
    // What Append returns for an event accepted while no number can be reserved: it is
    // numbered once one can (see the header).
    static constexpr uint64_t kUnnumbered = UINT64_MAX;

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
    // number; kUnnumbered if no number could be reserved yet; 0 if it was refused (not an
    // object, or its line would exceed maxRecordBytes). If the file cannot be written the
    // event waits in memory until Maintain rewrites the file.
    uint64_t Append(const nlohmann::json& record);
    // Copies of the oldest `max` waiting numbered events, oldest first.
    std::vector<QueuedEvent> Front(std::size_t max) const;
    // Every waiting event up to `throughSeq` is being sent (a receiver may hold it from now on,
    // answered or not): dropped by the bound later, it counts as dropped unanswered.
    void MarkSent(uint64_t throughSeq);
    // Finishes every waiting event up to `throughSeq` (a receiver confirmed them).
    void Acknowledge(uint64_t throughSeq);
    // The slow work (see above). One thread only. Returns false if a file operation failed
    // (it is tried again at the next call).
    bool Maintain();

    // Waiting events, numbered or not.
    std::size_t size() const;
    // Events dropped by the bound over the queue's whole life, before they were ever sent.
    uint64_t droppedTotal() const;
    // Events dropped by the bound after a send that got no answer (the receiver may hold them).
    uint64_t droppedUnanswered() const;
    // The sequence number the next event gets.
    uint64_t nextSeq() const;
    // Whether every waiting event is in the file (false after a failed write, until Maintain).
    bool allWritten() const;
    // Events waiting for a number (none unless a reservation could not be written).
    std::size_t unnumbered() const;
    // The first file operation that failed since the last one that succeeded, once: the
    // next call returns nullopt until a write succeeds and another fails.
    std::optional<std::string> TakeWriteFailure();
    const QueueOpenReport& openReport() const { return report_; }
    const std::filesystem::path& dir() const { return dir_; }
    bool persistent() const { return !dir_.empty(); }

private:
    // What events.state holds.
    struct State {
        uint64_t doneThrough = 0, dropped = 0, droppedUnanswered = 0, sentThrough = 0, reservedThrough = 0;
        bool operator==(const State&) const = default;
    };

    EventQueue(std::filesystem::path dir, QueueLimits limits);
    bool Load(std::string* error);
    // Reads the events file's lines into events_; false (with `error`) if it is not a
    // regular file or cannot be read. `highest` grows to the highest number seen.
    bool ReadEvents(const std::filesystem::path& path, uint64_t& highest, std::string* error);
    // Appends `line` and a newline to the events file; false if it was not written whole.
    bool WriteLine(const std::string& line);
    // Rewrites events.jsonl with the waiting events (see the header). Called without the lock.
    bool Compact();
    // Writes the current state; with `reserve`, also the next block of numbers when fewer
    // than `reserveBelow` are left (or any event waits unnumbered). Called without the lock.
    bool SaveState(bool reserve, uint64_t reserveBelow);
    bool WriteState(const State& state);
    State CurrentLocked() const;
    // Gives `body` (the event's JSON without "seq") the next number; the lock is held.
    void NumberLocked(const std::string& body);
    void DropOldestLocked();
    void FailedLocked(std::string what);

    std::filesystem::path dir_;  // empty: in memory
    QueueLimits limits_;
    QueueOpenReport report_;

    std::mutex stateMutex_;  // one state write at a time, each of a snapshot no older than the last
    mutable std::mutex mutex_;
    std::deque<QueuedEvent> events_;
    std::deque<std::string> unnumbered_;  // bodies waiting for a reserved number, oldest first
    uint64_t nextSeq_ = 1;
    uint64_t reservedThrough_ = kMaxSeq;  // numbers up to it may be given (in memory: all)
    uint64_t doneThrough_ = 0;  // every event up to it is finished
    uint64_t dropped_ = 0, droppedUnanswered_ = 0;
    uint64_t sentThrough_ = 0;
    State saved_;                // as events.state holds it
    std::size_t deadLines_ = 0;  // lines in the file of finished events
    bool fileBroken_ = false;    // a write failed: the file lacks waiting events
    bool unsynced_ = false;      // appended since the last flush to the disk
    std::string failure_;        // the first failed operation since the last success
    bool failureTaken_ = false;
    int fd_ = -1;                // events.jsonl, opened for appending
    FileLock lock_;              // events.lock, for the queue's life
};

}  // namespace engine
