// Fuzz target: the event queue's files as Open reads them (events.jsonl, and events.state
// when the input holds two NUL bytes: the bytes before them are the state, those after the
// events), with small bounds so that inputs of a few hundred bytes reach them.
// Properties: opening never crashes and a refusal says why; what is restored is within the
// bound, numbered strictly upwards, each line the JSON object its number says, every number
// at most kMaxSeq and below the next one given; an event appended gets a number above every
// number seen (none past kMaxSeq); closing and opening again restores the same events and
// gives no number twice (a queue that gave its last number is refused as used up).
// The folder is on /dev/shm when there is one (the queue flushes to the disk as it works).
#include "engine/net/EventQueue.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                  : std::filesystem::temp_directory_path();
        std::string pattern = (base / "flexfling-fuzz-queue-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void Write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<engine::QueuedEvent> Waiting(const engine::EventQueue& q) { return q.Front(1000); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SilenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::filesystem::path& dir = Folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove_all(entry.path(), ec);
    const std::size_t split = input.find(std::string_view("\0\0", 2));
    if (split != std::string_view::npos) {
        Write(dir / engine::EventQueue::kStateFile, input.substr(0, split));
        Write(dir / engine::EventQueue::kEventsFile, input.substr(split + 2));
    } else {
        Write(dir / engine::EventQueue::kEventsFile, input);
    }

    const engine::QueueLimits limits{.maxEvents = 8, .maxRecordBytes = 256};
    std::vector<engine::QueuedEvent> before;
    uint64_t next = 0;
    {
        std::string error;
        std::shared_ptr<engine::EventQueue> q = engine::EventQueue::Open(dir, limits, &error);
        if (!q) {
            fuzz::Require(!error.empty(), "a queue refused says why");
            return 0;
        }
        before = Waiting(*q);
        fuzz::Require(before.size() <= limits.maxEvents, "no more events restored than the bound");
        uint64_t last = 0;
        for (const engine::QueuedEvent& e : before) {
            fuzz::Require(e.seq > last, "restored events are numbered strictly upwards");
            fuzz::Require(e.seq <= engine::EventQueue::kMaxSeq, "no number past kMaxSeq");
            fuzz::Require(e.seq < q->nextSeq(), "the next number is above every restored one");
            const nlohmann::json j = nlohmann::json::parse(e.line, nullptr, false);
            fuzz::Require(j.is_object() && j.value("seq", uint64_t(0)) == e.seq, "a restored line is its event");
            last = e.seq;
        }
        next = q->nextSeq();
        const uint64_t seq = q->Append({{"type", "fuzz"}});
        fuzz::Require(next > engine::EventQueue::kMaxSeq ? seq == engine::EventQueue::kUnnumbered : seq == next,
                      "an appended event takes the next number, none once they are used up");
        before = Waiting(*q);
        fuzz::Require(before.size() <= limits.maxEvents, "the bound holds after an append");
        next = q->nextSeq();
    }
    std::string error;
    std::shared_ptr<engine::EventQueue> again = engine::EventQueue::Open(dir, limits, &error);
    if (!again) {
        // Only a queue that gave its last number may be refused, as used up.
        fuzz::Require(next > engine::EventQueue::kMaxSeq && error.find("used up") != std::string::npos,
                      "a queue the game wrote opens again");
        return 0;
    }
    const std::vector<engine::QueuedEvent> after = Waiting(*again);
    fuzz::Require(after.size() == before.size(), "the same events wait after a reopen");
    for (std::size_t i = 0; i < after.size(); ++i)
        fuzz::Require(after[i].seq == before[i].seq && after[i].line == before[i].line, "the same events wait after a reopen");
    fuzz::Require(again->nextSeq() >= next, "no number is given twice across a reopen");
    return 0;
}
