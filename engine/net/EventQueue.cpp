#include "engine/net/EventQueue.h"

#include "engine/platform/Files.h"
#include "engine/platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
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

// The sequence number of a line that is a queued event, or 0 (also for a number above kMaxSeq:
// such a line was not written by a queue, and taking it would use the numbers up).
uint64_t SeqOf(const nlohmann::json& j) {
    if (!j.is_object()) return 0;
    const auto it = j.find("seq");
    if (it == j.end() || !it->is_number_unsigned()) return 0;
    const uint64_t seq = it->get<uint64_t>();
    return seq <= EventQueue::kMaxSeq ? seq : 0;
}

// The number a rewrite's mark line {"reservedThrough":R} keeps, if `j` is one.
std::optional<uint64_t> MarkOf(const nlohmann::json& j) {
    if (!j.is_object() || j.size() != 1) return std::nullopt;
    const auto it = j.find("reservedThrough");
    if (it == j.end() || !it->is_number_unsigned() || it->get<uint64_t>() > EventQueue::kMaxSeq) return std::nullopt;
    return it->get<uint64_t>();
}

std::string MarkLine(uint64_t reservedThrough) {
    return "{\"reservedThrough\":" + std::to_string(reservedThrough) + "}\n";
}

}  // namespace

std::size_t QueueLimits::maxReadBytes() const {
    constexpr std::size_t kCap = std::size_t(64) << 20;
    const std::size_t events = std::max<std::size_t>(1, maxEvents);
    const std::size_t line = std::max<std::size_t>(kSeqPrefixBytes + 2, maxRecordBytes) + 1;
    // Finished lines wait in the file for a rewrite beside as many waiting ones: twice.
    if (events > kCap / line / 2) return kCap;
    return 2 * events * line;
}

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
    std::string why;
    q->lock_ = FileLock::TryAcquire(dir / kLockFile, &why);
    if (q->lock_.state() == FileLock::State::HeldElsewhere)
        return fail("the event queue in " + Quoted(dir) + " is in use by another instance of the game");
    if (!q->lock_.held()) return fail(why);
    if (!q->Load(error)) return nullptr;
    return q;
}

EventQueue::~EventQueue() {
    if (persistent()) {
        // What the uploader's last Maintain may not have seen; numbers reserved but not given
        // go back, so the next run goes on from the last one given.
        State now = CurrentLocked();
        if (unnumbered_.empty()) now.reservedThrough = std::min(now.reservedThrough, nextSeq_ - 1);
        if (!(now == saved_)) WriteState(now);
        if (fd_ >= 0 && unsynced_) ::fdatasync(fd_);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool EventQueue::Load(std::string* error) {
    // The state first: it decides which lines are finished and which numbers were used.
    const std::filesystem::path statePath = dir_ / kStateFile;
    Files::RemoveStaleTemporaries(statePath);
    State loaded;
    if (Files::Exists(statePath)) {
        std::optional<std::string> text = Files::Read(statePath, 1024);
        const nlohmann::json j =
            text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
        bool ok = j.is_object() && j.contains("doneThrough") && j.contains("dropped");
        auto field = [&](const char* key, uint64_t& out) {
            if (!ok) return;
            const auto it = j.find(key);
            if (it == j.end()) return;  // written by an earlier build: 0
            if (!it->is_number_unsigned() || it->get<uint64_t>() > kMaxSeq) ok = false;
            else out = it->get<uint64_t>();
        };
        field("doneThrough", loaded.doneThrough);
        field("dropped", loaded.dropped);
        field("droppedUnanswered", loaded.droppedUnanswered);
        field("sentThrough", loaded.sentThrough);
        field("reservedThrough", loaded.reservedThrough);
        if (ok) saved_ = loaded;
        else loaded = {}, report_.stateDamaged = true;
    }
    doneThrough_ = loaded.doneThrough;
    dropped_ = loaded.dropped;
    droppedUnanswered_ = loaded.droppedUnanswered;
    sentThrough_ = loaded.sentThrough;
    reservedThrough_ = loaded.reservedThrough;
    // The highest number ever given, as far as the files tell.
    uint64_t highest = std::max({loaded.doneThrough, loaded.sentThrough, loaded.reservedThrough});

    const std::filesystem::path eventsPath = dir_ / kEventsFile;
    if (!ReadEvents(eventsPath, highest, error)) return false;
    report_.restored = events_.size();
    if (highest >= kMaxSeq) {
        if (error) *error = "the event numbers in " + Quoted(dir_) + " are used up";
        return false;
    }
    nextSeq_ = highest + 1;

    if (!(CurrentLocked() == saved_) || report_.stateDamaged) {
        if (!WriteState(CurrentLocked())) {
            if (error) *error = "cannot write " + Quoted(statePath);
            return false;
        }
        saved_ = CurrentLocked();
    }
    // A torn or damaged line must go before anything is appended after it.
    const bool rewrite = report_.damagedLines > 0 || report_.skippedBytes > 0 ||
                         (deadLines_ >= kMinDeadLinesToCompact && deadLines_ >= events_.size());
    if (rewrite) {
        if (!Compact()) {
            if (error) *error = "cannot rewrite " + Quoted(eventsPath);
            return false;
        }
    } else {
        fd_ = ::open(eventsPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd_ < 0) {
            if (error) *error = "cannot open " + Quoted(eventsPath) + ": " + std::strerror(errno);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(dir_ / kCompactingFile, ec);  // left by a rewrite cut short
    return true;
}

bool EventQueue::ReadEvents(const std::filesystem::path& path, uint64_t& highest, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = Quoted(path) + ": " + why;
        return false;
    };
    // Non-blocking, so a FIFO without a writer cannot hang the open; refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? true : fail(std::string("cannot be read: ") + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    // Only the end of a file longer than any queue writes is read: its newest events. The
    // byte before that end is read too, so a line starting right there counts whole.
    const uint64_t limit = limits_.maxReadBytes();
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    bool skippingHead = false;
    if (size > limit) {
        report_.skippedBytes = size - limit;
        skippingHead = true;
        if (::lseek(fd, static_cast<off_t>(size - limit - 1), SEEK_SET) < 0) {
            ::close(fd);
            return fail(std::string("cannot be read: ") + std::strerror(errno));
        }
    }

    std::string line;
    bool overlong = false;
    uint64_t last = 0;  // the number of the last event line read
    auto endLine = [&] {
        const nlohmann::json j =
            overlong ? nlohmann::json(nlohmann::json::value_t::discarded) : nlohmann::json::parse(line, nullptr, false);
        const uint64_t seq = SeqOf(j);
        if (seq == 0) {
            if (const std::optional<uint64_t> mark = MarkOf(j)) highest = std::max(highest, *mark);
            else ++report_.damagedLines;
        } else if (seq <= last) {  // lines must rise: anything else is damage, whatever it parses as
            ++report_.damagedLines;
        } else {
            last = seq;
            highest = std::max(highest, seq);
            if (seq <= doneThrough_) {
                ++deadLines_;
            } else {
                events_.push_back({seq, line});
                // Only the newest maxEvents are kept, already while reading.
                if (events_.size() > limits_.maxEvents) {
                    DropOldestLocked();
                    ++report_.droppedAtOpen;
                }
            }
        }
        line.clear();
        overlong = false;
    };
    char buffer[1 << 16];
    uint64_t total = 0;
    const uint64_t budget = limit + (skippingHead ? 1 : 0);
    bool readError = false;
    while (total < budget) {
        const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(sizeof buffer, budget - total));
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            readError = true;
            break;
        }
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        const char* p = buffer;
        const char* end = buffer + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* stop = nl ? nl : end;
            if (skippingHead) {  // the rest of a line that began before the part read
                if (!nl) break;
                skippingHead = false;
                p = nl + 1;
                continue;
            }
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
    const std::string why = readError ? std::strerror(errno) : std::string();
    ::close(fd);
    if (readError) return fail("cannot be read: " + why);
    if (!line.empty() || overlong) {  // no newline: a write was cut short
        ++report_.damagedLines;
        report_.tornLastLine = true;
    }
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

void EventQueue::FailedLocked(std::string what) {
    if (!failure_.empty()) return;
    failure_ = std::move(what);
    failureTaken_ = false;
}

std::optional<std::string> EventQueue::TakeWriteFailure() {
    std::lock_guard lock(mutex_);
    if (failure_.empty() || failureTaken_) return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

void EventQueue::NumberLocked(const std::string& body) {
    const uint64_t seq = nextSeq_++;
    std::string line = "{\"seq\":" + std::to_string(seq);
    if (body == "{}") line += '}';
    else line.append(",").append(body, 1, std::string::npos);
    if (persistent() && !fileBroken_) {
        if (WriteLine(line)) {
            unsynced_ = true;
            failure_.clear();
        } else {
            fileBroken_ = true;  // the file may end in a torn line: Maintain rewrites it
            FailedLocked("cannot append to " + Quoted(dir_ / kEventsFile) + ": " + std::strerror(errno) +
                         "; events wait in memory until it can be rewritten");
        }
    }
    events_.push_back({seq, std::move(line)});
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

    // While lines cannot be written, a number is kept by a reserved block instead, which is
    // on the disk before its first number is given.
    if (persistent()) {
        bool needBlock = false;
        {
            std::lock_guard lock(mutex_);
            needBlock = (fileBroken_ || !unnumbered_.empty()) && nextSeq_ > reservedThrough_;
        }
        if (needBlock) SaveState(/*reserve=*/true, 1);
    }
    uint64_t seq = kUnnumbered;
    bool lineFailed = false;
    {
        std::lock_guard lock(mutex_);
        if (!unnumbered_.empty() || nextSeq_ > kMaxSeq) {  // the numbers are used up: never sent
            unnumbered_.push_back(std::move(body));
        } else if (persistent() && !fileBroken_) {
            seq = nextSeq_;
            NumberLocked(body);
            if (fileBroken_) {
                // Its line did not reach the file: nobody has seen the number, which is
                // taken back and given again under a reserved block.
                events_.pop_back();
                --nextSeq_;
                seq = kUnnumbered;
                unnumbered_.push_back(std::move(body));
                lineFailed = true;
            }
        } else if (nextSeq_ <= reservedThrough_) {
            seq = nextSeq_;
            NumberLocked(body);
        } else {
            unnumbered_.push_back(std::move(body));
        }
        while (events_.size() + unnumbered_.size() > limits_.maxEvents) DropOldestLocked();
    }
    if (lineFailed) SaveState(/*reserve=*/true, 1);
    return seq;
}

void EventQueue::DropOldestLocked() {
    if (events_.empty()) {  // only unnumbered events wait: the oldest of them, never sent
        unnumbered_.pop_front();
        ++dropped_;
        return;
    }
    const uint64_t seq = events_.front().seq;
    doneThrough_ = seq;
    events_.pop_front();
    // One that went out without an answer may well be with the receiver.
    if (seq <= sentThrough_) ++droppedUnanswered_;
    else ++dropped_;
    ++deadLines_;
}

std::vector<QueuedEvent> EventQueue::Front(std::size_t max) const {
    std::lock_guard lock(mutex_);
    const std::size_t n = std::min(max, events_.size());
    return std::vector<QueuedEvent>(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(n));
}

void EventQueue::MarkSent(uint64_t throughSeq) {
    std::lock_guard lock(mutex_);
    sentThrough_ = std::max(sentThrough_, std::min(throughSeq, nextSeq_ - 1));
}

void EventQueue::Acknowledge(uint64_t throughSeq) {
    std::lock_guard lock(mutex_);
    while (!events_.empty() && events_.front().seq <= throughSeq) {
        doneThrough_ = events_.front().seq;
        sentThrough_ = std::max(sentThrough_, doneThrough_);
        events_.pop_front();
        ++deadLines_;
    }
}

EventQueue::State EventQueue::CurrentLocked() const {
    return {doneThrough_, dropped_, droppedUnanswered_, sentThrough_, reservedThrough_};
}

bool EventQueue::WriteState(const State& state) {
    const nlohmann::json j = {{"doneThrough", state.doneThrough},
                              {"dropped", state.dropped},
                              {"droppedUnanswered", state.droppedUnanswered},
                              {"sentThrough", state.sentThrough},
                              {"reservedThrough", state.reservedThrough}};
    return Files::WriteAtomic(dir_ / kStateFile, j.dump());
}

bool EventQueue::SaveState(bool reserve, uint64_t reserveBelow) {
    std::lock_guard serial(stateMutex_);
    State want;
    {
        std::lock_guard lock(mutex_);
        want = CurrentLocked();
        const uint64_t left = reservedThrough_ >= nextSeq_ ? reservedThrough_ - nextSeq_ + 1 : 0;
        if (reserve && (left < reserveBelow || !unnumbered_.empty()))
            want.reservedThrough = std::min<uint64_t>(
                kMaxSeq, std::max(reservedThrough_, nextSeq_ - 1) + unnumbered_.size() + kReserveBlock);
        if (want == saved_) return true;
    }
    const bool written = WriteState(want);
    std::lock_guard lock(mutex_);
    if (!written) {
        FailedLocked("cannot write " + Quoted(dir_ / kStateFile) +
                     (want.reservedThrough > reservedThrough_ ? "; new events wait unnumbered until it can" : ""));
        return false;
    }
    failure_.clear();
    saved_ = want;
    reservedThrough_ = std::max(reservedThrough_, want.reservedThrough);
    // Events that waited for a number get theirs, in order.
    while (!unnumbered_.empty() && nextSeq_ <= reservedThrough_) {
        NumberLocked(unnumbered_.front());
        unnumbered_.pop_front();
    }
    return true;
}

bool EventQueue::Maintain() {
    if (!persistent()) return true;
    bool needSync = false, needRewrite = false;
    int fd = -1;
    {
        std::lock_guard lock(mutex_);
        needSync = unsynced_;
        unsynced_ = false;
        needRewrite = fileBroken_ || (deadLines_ >= kMinDeadLinesToCompact && deadLines_ >= events_.size());
        fd = fd_;
    }
    // The state; while lines cannot be written, also the next block of numbers once half of
    // this one is given.
    bool reserve = false;
    {
        std::lock_guard lock(mutex_);
        reserve = fileBroken_ || !unnumbered_.empty();
    }
    bool ok = SaveState(reserve, kReserveBlock / 2);
    // fd_ changes only in Compact, which runs on this thread too.
    if (needSync && fd >= 0 && ::fdatasync(fd) != 0) {
        ok = false;
        std::lock_guard lock(mutex_);
        FailedLocked("cannot flush " + Quoted(dir_ / kEventsFile) + ": " + std::strerror(errno));
    }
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
        if (doneThrough_ != saved_.doneThrough) return false;
        snapshot.assign(events_.begin(), events_.end());
        snapshotLast = nextSeq_ - 1;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    // What a failed step says; the lock must be held.
    auto failedLocked = [&](const char* step) {
        FailedLocked("cannot rewrite " + Quoted(target) + " (" + step + "): " + std::strerror(errno));
        return false;
    };
    // Drops the rewrite, keeping errno for the message.
    auto discard = [&] {
        const int saved = errno;
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        errno = saved;
    };
    if (fd < 0) {
        std::lock_guard lock(mutex_);
        return failedLocked("create");
    }
    std::string text;
    // A file left without events keeps the last number given, for a state file lost later.
    if (snapshot.empty()) text = MarkLine(snapshotLast);
    for (const QueuedEvent& e : snapshot) text.append(e.line).append("\n");
    if (!WriteAll(fd, text.data(), text.size()) || ::fdatasync(fd) != 0) {
        discard();
        std::lock_guard lock(mutex_);
        return failedLocked("write");
    }

    {
        std::lock_guard lock(mutex_);
        // Events appended while the snapshot was written are in the old file only.
        std::string later;
        for (const QueuedEvent& e : events_)
            if (e.seq > snapshotLast) later.append(e.line).append("\n");
        if (!WriteAll(fd, later.data(), later.size())) {
            discard();
            return failedLocked("write");
        }
        if (::rename(temp.c_str(), target.c_str()) != 0) {
            discard();
            return failedLocked("rename");
        }
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        fileBroken_ = false;
        failure_.clear();
        if (!later.empty()) unsynced_ = true;
        deadLines_ = static_cast<std::size_t>(std::count_if(
            snapshot.begin(), snapshot.end(), [&](const QueuedEvent& e) { return e.seq <= doneThrough_; }));
    }
    SyncDirectory(dir_);
    return true;
}

std::size_t EventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size() + unnumbered_.size();
}

std::size_t EventQueue::unnumbered() const {
    std::lock_guard lock(mutex_);
    return unnumbered_.size();
}

uint64_t EventQueue::droppedTotal() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

uint64_t EventQueue::droppedUnanswered() const {
    std::lock_guard lock(mutex_);
    return droppedUnanswered_;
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
