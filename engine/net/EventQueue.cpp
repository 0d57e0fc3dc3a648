#include "engine/net/EventQueue.h"

#include "engine/platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

namespace {

// The rewrite goes here first, then replaces the events file by rename.
constexpr const char* kCompactingFile = "events.jsonl.compacting";
// Dead lines are removed only once there are at least this many (and no fewer than waiting
// events), so the rewrite costs a constant amount per finished event.
constexpr std::size_t kMinDeadLinesToCompact = 64;
// "{"seq":" + 20 digits + "," or "}".
constexpr std::size_t kSeqPrefixBytes = 28;

std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& dir) {
    // Makes a rename durable. Best effort: some file systems refuse it.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The sequence number of a line that is a queued event, or 0.
uint64_t SeqOf(const std::string& line) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) return 0;
    const auto it = j.find("seq");
    if (it == j.end() || !it->is_number_unsigned()) return 0;
    return it->get<uint64_t>();
}

}  // namespace

EventQueue::EventQueue(std::filesystem::path dir, QueueLimits limits) : dir_(std::move(dir)), limits_(limits) {
    limits_.maxEvents = std::max<std::size_t>(1, limits_.maxEvents);
    limits_.maxRecordBytes = std::max<std::size_t>(kSeqPrefixBytes + 2, limits_.maxRecordBytes);
}

std::shared_ptr<EventQueue> EventQueue::OpenInMemory(QueueLimits limits) {
    return std::shared_ptr<EventQueue>(new EventQueue({}, limits));
}

std::shared_ptr<EventQueue> EventQueue::Open(const std::filesystem::path& dir, QueueLimits limits, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::shared_ptr<EventQueue>();
    };
    if (dir.empty()) return fail("the event queue needs a folder");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create the event queue folder " + Quoted(dir) + ": " + ec.message());

    std::shared_ptr<EventQueue> q(new EventQueue(dir, limits));
    const std::filesystem::path lock = dir / kLockFile;
    q->lockFd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (q->lockFd_ < 0) return fail("cannot open " + Quoted(lock) + ": " + std::strerror(errno));
    if (::flock(q->lockFd_, LOCK_EX | LOCK_NB) != 0)
        return fail("the event queue in " + Quoted(dir) + " is in use by another instance of the game");
    if (!q->Load(error)) return nullptr;
    return q;
}

EventQueue::~EventQueue() {
    if (persistent()) {
        // What the uploader's last Maintain may not have seen.
        if (doneThrough_ != savedDoneThrough_ || dropped_ != savedDropped_) WriteState(doneThrough_, dropped_);
        if (fd_ >= 0 && unsynced_) ::fdatasync(fd_);
    }
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

bool EventQueue::Load(std::string* error) {
    // The state first: it decides which lines are finished.
    const std::filesystem::path statePath = dir_ / kStateFile;
    Files::RemoveStaleTemporaries(statePath);
    if (Files::Exists(statePath)) {
        std::optional<std::string> text = Files::Read(statePath, 1024);
        const nlohmann::json j =
            text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
        const auto done = j.is_object() ? j.find("doneThrough") : j.end();
        const auto dropped = j.is_object() ? j.find("dropped") : j.end();
        if (j.is_object() && done != j.end() && done->is_number_unsigned() && dropped != j.end() &&
            dropped->is_number_unsigned()) {
            doneThrough_ = savedDoneThrough_ = done->get<uint64_t>();
            dropped_ = savedDropped_ = dropped->get<uint64_t>();
        } else {
            report_.stateDamaged = true;
        }
    }

    const std::filesystem::path eventsPath = dir_ / kEventsFile;
    uint64_t highest = doneThrough_;  // the highest sequence number ever seen
    if (std::FILE* f = std::fopen(eventsPath.c_str(), "rb")) {
        std::string line;
        bool overlong = false;
        auto endLine = [&] {
            const uint64_t seq = overlong ? 0 : SeqOf(line);
            // Lines must rise: anything else is damage, whatever it parses as.
            const uint64_t last = events_.empty() ? 0 : events_.back().seq;
            if (seq == 0 || seq <= last) {
                ++report_.damagedLines;
            } else {
                highest = std::max(highest, seq);
                if (seq <= doneThrough_) ++deadLines_;
                else events_.push_back({seq, line});
            }
            line.clear();
            overlong = false;
        };
        char buffer[1 << 16];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            const char* p = buffer;
            const char* end = buffer + n;
            while (p < end) {
                const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
                const char* stop = nl ? nl : end;
                if (!overlong) {
                    if (line.size() + static_cast<std::size_t>(stop - p) > limits_.maxRecordBytes) {
                        overlong = true;
                        line.clear();
                    } else {
                        line.append(p, stop);
                    }
                }
                if (!nl) break;
                endLine();
                p = nl + 1;
            }
        }
        const bool readError = std::ferror(f) != 0;
        std::fclose(f);
        if (readError) {
            if (error) *error = "cannot read " + Quoted(eventsPath);
            return false;
        }
        if (!line.empty() || overlong) {  // no newline: a write was cut short
            ++report_.damagedLines;
            report_.tornLastLine = true;
        }
    }
    while (events_.size() > limits_.maxEvents) {
        DropOldestLocked();
        ++report_.droppedAtOpen;
    }
    report_.restored = events_.size();
    nextSeq_ = highest + 1;

    const bool stateChanged = doneThrough_ != savedDoneThrough_ || dropped_ != savedDropped_ || report_.stateDamaged;
    if (stateChanged && !WriteState(doneThrough_, dropped_)) {
        if (error) *error = "cannot write " + Quoted(statePath);
        return false;
    }
    // A torn or damaged line must go before anything is appended after it.
    const bool rewrite =
        report_.damagedLines > 0 || (deadLines_ >= kMinDeadLinesToCompact && deadLines_ >= events_.size());
    if (rewrite) {
        if (!Compact()) {
            if (error) *error = "cannot rewrite " + Quoted(eventsPath);
            return false;
        }
    } else {
        fd_ = ::open(eventsPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            if (error) *error = "cannot open " + Quoted(eventsPath) + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(dir_ / kCompactingFile, ec);  // left by a rewrite cut short
    return true;
}

bool EventQueue::WriteLine(const std::string& line) {
    if (fd_ < 0) return false;
    // One write for the line and its newline: a kill tears at most this line.
    std::string out;
    out.reserve(line.size() + 1);
    out += line;
    out += '\n';
    return WriteAll(fd_, out.data(), out.size());
}

uint64_t EventQueue::Append(const nlohmann::json& record) {
    if (!record.is_object()) return 0;
    // The text is made outside the lock; the number goes in front of it under the lock.
    std::string body;
    if (record.contains("seq")) {
        nlohmann::json copy = record;
        copy.erase("seq");
        body = copy.dump();
    } else {
        body = record.dump();
    }
    if (body.size() + kSeqPrefixBytes > limits_.maxRecordBytes) return 0;
    const bool emptyObject = body == "{}";

    std::lock_guard lock(mutex_);
    const uint64_t seq = nextSeq_++;
    std::string line = "{\"seq\":" + std::to_string(seq);
    if (emptyObject) line += '}';
    else line.append(",").append(body, 1, std::string::npos);
    if (persistent() && !fileBroken_) {
        if (WriteLine(line)) unsynced_ = true;
        else fileBroken_ = true;  // the file may end in a torn line: Maintain rewrites it
    }
    events_.push_back({seq, std::move(line)});
    while (events_.size() > limits_.maxEvents) DropOldestLocked();
    return seq;
}

void EventQueue::DropOldestLocked() {
    doneThrough_ = events_.front().seq;
    events_.pop_front();
    ++dropped_;
    ++deadLines_;
}

std::vector<QueuedEvent> EventQueue::Front(std::size_t max) const {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(max, events_.size());
    return std::vector<QueuedEvent>(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n));
}

void EventQueue::Acknowledge(uint64_t throughSeq) {
    std::lock_guard lock(mutex_);
    while (!events_.empty() && events_.front().seq <= throughSeq) {
        doneThrough_ = events_.front().seq;
        events_.pop_front();
        ++deadLines_;
    }
}

bool EventQueue::WriteState(uint64_t doneThrough, uint64_t dropped) {
    const nlohmann::json j = {{"doneThrough", doneThrough}, {"dropped", dropped}};
    if (!Files::WriteAtomic(dir_ / kStateFile, j.dump())) return false;
    std::lock_guard lock(mutex_);
    savedDoneThrough_ = std::max(savedDoneThrough_, doneThrough);
    savedDropped_ = std::max(savedDropped_, dropped);
    return true;
}

bool EventQueue::Maintain() {
    if (!persistent()) return true;
    uint64_t done = 0, dropped = 0;
    bool needState = false, needSync = false, needRewrite = false;
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        done = doneThrough_;
        dropped = dropped_;
        needState = done != savedDoneThrough_ || dropped != savedDropped_;
        needSync = unsynced_;
        unsynced_ = false;
        needRewrite = fileBroken_ || (deadLines_ >= kMinDeadLinesToCompact && deadLines_ >= events_.size());
        fd = fd_;
    }
    bool ok = true;
    if (needState && !WriteState(done, dropped)) ok = false;
    // fd_ changes only in Compact, which runs on this thread too.
    if (needSync && fd >= 0 && ::fdatasync(fd) != 0) ok = false;
    // Dead lines go only once the state that makes them dead is on the disk.
    if (ok && needRewrite && !Compact()) ok = false;
    return ok;
}

bool EventQueue::Compact() {
    const std::filesystem::path target = dir_ / kEventsFile;
    const std::filesystem::path temp = dir_ / kCompactingFile;
    std::vector<QueuedEvent> snapshot;
    uint64_t snapshotLast = 0;
    {
        std::lock_guard lock(mutex_);
        // Lines of events finished since the state was written must stay until it is
        // written again: otherwise a crash could leave no trace of their numbers.
        if (doneThrough_ != savedDoneThrough_) return false;
        snapshot.assign(events_.begin(), events_.end());
        snapshotLast = nextSeq_ - 1;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto abandon = [&] {
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    };
    std::string text;
    for (const QueuedEvent& e : snapshot) text.append(e.line).append("\n");
    if (!WriteAll(fd, text.data(), text.size()) || ::fdatasync(fd) != 0) return abandon();

    {
        std::lock_guard lock(mutex_);
        // Events appended while the snapshot was written are in the old file only.
        std::string later;
        for (const QueuedEvent& e : events_)
            if (e.seq > snapshotLast) later.append(e.line).append("\n");
        if (!WriteAll(fd, later.data(), later.size())) return abandon();
        if (::rename(temp.c_str(), target.c_str()) != 0) return abandon();
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        fileBroken_ = false;
        if (!later.empty()) unsynced_ = true;
        deadLines_ = static_cast<std::size_t>(std::count_if(
            snapshot.begin(), snapshot.end(), [&](const QueuedEvent& e) { return e.seq <= doneThrough_; }));
    }
    SyncDirectory(dir_);
    return true;
}

std::size_t EventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

uint64_t EventQueue::droppedTotal() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

uint64_t EventQueue::nextSeq() const {
    std::lock_guard lock(mutex_);
    return nextSeq_;
}

bool EventQueue::allWritten() const {
    std::lock_guard lock(mutex_);
    return !fileBroken_;
}

}  // namespace engine
