/*
 * Tests a queue of numbered events kept in a folder as an events file, one JSON line per event,
 * and a small state file. Append numbers an event and writes its line, Front reads the oldest,
 * MarkSent and Acknowledge follow an upload, and Maintain writes the state and rewrites the events
 * file once enough of its lines are dead. Many tests run one queue in an inner scope, change the
 * files after it has closed, and open another in the same folder, since one queue at a time may
 * hold it. The rules they guard are that numbers are not given twice, that damage is counted and
 * skipped, and that file and memory stay bounded.
 */
#include "engine/net/EventQueue.h"

#include "support/FullDisk.h"
#include "support/TempDir.h"
#include "support/WebSkip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using engine::EventQueue;
using engine::QueueLimits;
namespace fs = std::filesystem;

namespace {

// Carries no "seq", as Append sets it. The name tells which event survived even where a number is
// given out again.
nlohmann::json Event(int n) { return {{"name", "e" + std::to_string(n)}}; }

// 100000 is more than a test here ever has waiting, so this is everything Front can give, oldest
// first. Reading takes nothing out of the queue.
std::vector<uint64_t> Seqs(const EventQueue& q) {
    std::vector<uint64_t> out;
    for (const engine::QueuedEvent& e : q.Front(100000)) out.push_back(e.seq);
    return out;
}

// Parses the stored lines, so a line that is not JSON throws and fails the test. An event without
// a name shows as "?".
std::vector<std::string> Names(const EventQueue& q) {
    std::vector<std::string> out;
    for (const engine::QueuedEvent& e : q.Front(100000))
        out.push_back(nlohmann::json::parse(e.line).value("name", std::string("?")));
    return out;
}

// Binary mode gives the exact bytes, which the comparisons of whole files and the cuts at single
// bytes need. A missing file reads as empty text.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The stream closes on return, so the text is on file before the next
// queue opens it.
void WriteText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}
// Counts newlines, so a last line without one is not counted.
std::size_t LineCount(const fs::path& p) {
    const std::string text = ReadText(p);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// gtest builds a new fixture for each test, so each one starts with a folder of its own. Queues
// are locals of the test body and are gone before dir is.
class EventQueueTest : public ::testing::Test {
protected:
    // For opens that must succeed. Tests that expect a refusal call EventQueue::Open themselves
    // and look at its error.
    std::shared_ptr<EventQueue> Open(QueueLimits limits = {}) {
        std::string error;
        auto q = EventQueue::Open(dir.path(), limits, &error);
        EXPECT_TRUE(q) << error;
        return q;
    }
    fs::path events() const { return dir / EventQueue::kEventsFile; }

    testsupport::TempDir dir;
};

// Maintain is not called before the first queue closes, and still all five events must come back
// and the numbering must go on at 6.
TEST_F(EventQueueTest, EventsKeepTheirOrderAndNumbersAcrossAReopen) {
    {
        auto q = Open();
        for (int i = 1; i <= 5; ++i) EXPECT_EQ(q->Append(Event(i)), uint64_t(i));
        EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{1, 2, 3, 4, 5}));
    }
    // The scope above has ended by now. With the first queue still alive, this open would be
    // refused as the folder is in use.
    auto q = Open();
    EXPECT_EQ(q->openReport().restored, 5u);
    EXPECT_EQ(q->openReport().damagedLines, 0u);
    EXPECT_EQ(Names(*q), (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5"}));
    EXPECT_EQ(q->Append(Event(6)), 6u);
}

TEST_F(EventQueueTest, TheLineIsTheEventWithItsNumberInFront) {
    auto q = Open();
    q->Append({{"seq", 99}, {"b", 1}, {"a", "x"}});  // a "seq" of its own is replaced
    // An object without members is still an event and gets a line with nothing but its number.
    q->Append(nlohmann::json::object());
    const auto front = q->Front(2);
    ASSERT_EQ(front.size(), 2u);
    // nlohmann::json keeps the keys of an object sorted, so "a" comes before "b" although it was
    // given later. By that order "seq" would be last, so the queue has to put it in front itself.
    EXPECT_EQ(front[0].line, R"({"seq":1,"a":"x","b":1})");
    EXPECT_EQ(front[1].line, R"({"seq":2})");
    EXPECT_EQ(ReadText(events()), front[0].line + "\n" + front[1].line + "\n");
}

TEST_F(EventQueueTest, RecordsThatAreNotObjectsOrTooLongAreRefused) {
    // The third event below is over 64 bytes even without its number: {"name":""} takes 11 and the
    // x's 60, which makes 71. A refusal returns 0, which is no event's number, since numbering
    // starts at 1.
    auto q = Open({.maxEvents = 10, .maxRecordBytes = 64});
    EXPECT_EQ(q->Append(nlohmann::json::array({1, 2})), 0u);
    EXPECT_EQ(q->Append("text"), 0u);
    EXPECT_EQ(q->Append({{"name", std::string(60, 'x')}}), 0u);
    EXPECT_EQ(q->Append(Event(1)), 1u);  // refusals take no number
    EXPECT_EQ(q->size(), 1u);
}

// A kill while a line is being written leaves the file cut at some byte of that line.
TEST_F(EventQueueTest, AKillAtAnyByteOfAnAppendLosesAtMostThatEvent) {
    std::string before, line, state;
    {
        auto q = Open();
        for (int i = 1; i <= 3; ++i) q->Append(Event(i));
        before = ReadText(events());
        q->Append(Event(4));
        line = ReadText(events()).substr(before.size());
    }
    state = ReadText(dir / EventQueue::kStateFile);
    ASSERT_EQ(line.back(), '\n');
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes of " + std::to_string(line.size()));
        WriteText(events(), before + line.substr(0, cut));
        // The queues of the pass before have worked on this folder, so both files are put back and
        // each cut starts from the same state.
        WriteText(dir / EventQueue::kStateFile, state);
        const bool whole = cut == line.size();
        const bool torn = cut > 0 && !whole;
        {
            auto q = Open();
            EXPECT_EQ(q->size(), whole ? 4u : 3u);
            EXPECT_EQ(q->openReport().damagedLines, torn ? 1u : 0u);
            EXPECT_EQ(q->openReport().tornLastLine, torn);
            // The torn event never left the device (its line is written before anyone sees
            // it), so its number is free again.
            EXPECT_EQ(q->Append(Event(5)), whole ? 5u : 4u);
        }
        // A second open shows that the first one repaired the file: had the torn bytes stayed, e5
        // would have been appended right behind them and both would read as one damaged line.
        auto q = Open();
        EXPECT_EQ(q->openReport().damagedLines, 0u) << "the torn line is gone for good";
        EXPECT_EQ(Names(*q), whole ? (std::vector<std::string>{"e1", "e2", "e3", "e4", "e5"})
                                   : (std::vector<std::string>{"e1", "e2", "e3", "e5"}));
    }
}

TEST_F(EventQueueTest, DamagedLinesAreSkippedAndCounted) {
    {
        auto q = Open();
        for (int i = 1; i <= 2; ++i) q->Append(Event(i));
    }
    const std::string good = ReadText(events());
    // A good line after the damaged one shows that reading goes on past damage. Its 9 after 2 also
    // shows that gaps are accepted: a number only has to be above the one before, and the next one
    // given is 10.
    const std::string lastLine = R"({"seq":9,"name":"e9"})";
    // The binary row states its length, 6, because a zero byte would end a plain C string early.
    // 9007199254740993 is 2^53 + 1. The overlong row is measured against the default limits, as
    // Open is called without any.
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"not JSON", "{\"seq\":3,\"name\":"},
        {"binary", std::string("\x01\xff\xfe\x00zz", 6)},
        {"not an object", "[3,4]"},
        {"no number", R"({"name":"e3"})"},
        {"a negative number", R"({"seq":-3})"},
        {"a number not above the last", R"({"seq":2,"name":"again"})"},
        {"longer than a record may be", R"({"seq":3,"name":")" + std::string(5000, 'x') + "\"}"},
        // Taken, it would use the numbers up (2^64 - 1 wrapped to 0 once).
        {"a number past 2^53", R"({"seq":18446744073709551615})"},
        {"a number past 2^53 by one", R"({"seq":9007199254740993})"},
        {"a rewrite's mark that is not one", R"({"reservedThrough":-1})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(events(), good + c.line + "\n" + lastLine + "\n");
        {
            auto q = Open();
            EXPECT_EQ(q->openReport().damagedLines, 1u);
            EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{1, 2, 9}));
            EXPECT_EQ(q->nextSeq(), 10u);
        }
        EXPECT_EQ(ReadText(events()), good + lastLine + "\n") << "the damaged line was removed";
    }
}

// Eight events with room for five drop 1 to 3. Maintain then writes that count to the state file,
// where the second open finds it.
TEST_F(EventQueueTest, TheBoundDropsTheOldestFirstAndCountsThem) {
    {
        auto q = Open({.maxEvents = 5});
        for (int i = 1; i <= 8; ++i) q->Append(Event(i));
        EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{4, 5, 6, 7, 8}));
        EXPECT_EQ(q->droppedTotal(), 3u);
        EXPECT_TRUE(q->Maintain());
    }
    {
        auto q = Open({.maxEvents = 5});
        EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{4, 5, 6, 7, 8}));
        EXPECT_EQ(q->droppedTotal(), 3u);
    }
    // A smaller bound applies to what an earlier run left.
    auto q = Open({.maxEvents = 2});
    // Of 4 to 8 only the newest two fit, so 4, 5 and 6 go. They add to the three dropped earlier,
    // which makes the total 6.
    EXPECT_EQ(q->openReport().droppedAtOpen, 3u);
    EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{7, 8}));
    EXPECT_EQ(q->droppedTotal(), 6u);
}

TEST_F(EventQueueTest, TheFileStaysBoundedWhileEventsAreDroppedOrFinished) {
    auto q = Open({.maxEvents = 10});
    for (int i = 1; i <= 2000; ++i) {
        q->Append(Event(i));
        if (i % 7 == 0) q->Maintain();
        // Runs at 250, 750, 1250 and 1750 and finishes the three oldest events, because
        // Acknowledge covers everything up to the number it is given. 250 appends follow the last
        // of these, so the queue is full again at the end.
        if (i % 500 == 250) q->Acknowledge(q->Front(3).back().seq);
    }
    q->Maintain();
    EXPECT_EQ(q->size(), 10u);
    // The sum is 81, against the 2000 lines appended, so dead lines must have been rewritten away
    // along the way. The 10 are the events kept and the 7 the appends between two Maintain calls.
    EXPECT_LE(LineCount(events()), 10u + 64u + 7u);
}

TEST_F(EventQueueTest, FinishedEventsNeverComeBackAndTheirNumbersAreNeverReused) {
    {
        auto q = Open();
        for (int i = 1; i <= 100; ++i) q->Append(Event(i));
        // Finishes every event up to and including 40, so 41 is the oldest left.
        q->Acknowledge(40);
        EXPECT_EQ(q->Front(1)[0].seq, 41u);
        EXPECT_TRUE(q->Maintain());
    }
    {
        auto q = Open();
        EXPECT_EQ(q->Front(1)[0].seq, 41u);
        q->Acknowledge(100);
        EXPECT_TRUE(q->Maintain());  // every line is dead: the file is rewritten without events
        EXPECT_EQ(ReadText(events()), "{\"reservedThrough\":100}\n") << "only the last number given";
    }
    // No event line is left to count on from, so 101 has to come from the mark the rewrite kept.
    auto q = Open();
    EXPECT_EQ(q->size(), 0u);
    EXPECT_EQ(q->Append(Event(101)), 101u);
}

TEST_F(EventQueueTest, AnAcknowledgementLostInACrashOnlyRepeatsEventsWithTheirNumbers) {
    // The state is written by Maintain; a crash before it leaves the events waiting.
    {
        auto q = Open();
        for (int i = 1; i <= 3; ++i) q->Append(Event(i));
        q->Maintain();
    }
    // Saved while nothing was acknowledged, so putting it back later undoes the acknowledgement
    // alone.
    const std::string state = ReadText(dir / EventQueue::kStateFile);
    {
        auto q = Open();
        q->Acknowledge(3);
        // Three finished lines are too few to rewrite the events file here, so they stay in it and
        // only the state says they are done. That is why the old state brings them back.
        q->Maintain();
    }
    WriteText(dir / EventQueue::kStateFile, state);  // as if the last state write never happened
    auto q = Open();
    EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{1, 2, 3}));
}

// Without a readable state nothing counts as finished, so all events wait again. The next number
// comes from the event lines, the highest of which is 3.
TEST_F(EventQueueTest, ADamagedStateFileIsReportedAndTheEventsStay) {
    {
        auto q = Open();
        for (int i = 1; i <= 3; ++i) q->Append(Event(i));
    }
    WriteText(dir / EventQueue::kStateFile, "{\"doneThrough\":");
    auto q = Open();
    EXPECT_TRUE(q->openReport().stateDamaged);
    EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(q->Append(Event(4)), 4u);
}

TEST_F(EventQueueTest, OneQueuePerFolder) {
    FF_SKIP_ON_WEB("flock does nothing in emscripten (a page is one process: no second queue can open the folder)");
    auto first = Open();
    std::string error;
    EXPECT_FALSE(EventQueue::Open(dir.path(), {}, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // Destroying the queue frees the folder. The same folder with the same arguments then opens,
    // so the refusal above came from the first queue alone.
    first.reset();
    EXPECT_TRUE(EventQueue::Open(dir.path(), {}, &error)) << error;
}

TEST_F(EventQueueTest, AppendsDuringRewritesAreNeverLost) {
    FF_SKIP_ON_WEB("it appends from a second thread, and the web build has no threads");
    // The limit is far above kCount, so the bound drops nothing and a missing event could only
    // have been lost between an append and a rewrite.
    auto q = Open({.maxEvents = 100000});
    constexpr int kCount = 4000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 1; i <= kCount; ++i) q->Append(Event(i));
        done = true;
    });
    // The uploader's side: finish a little at a time and keep the file tidy meanwhile.
    uint64_t finished = 0;
    // done is read before the size: once it is true nothing more is appended, so a size of 50 or
    // less is final. Each turn finishes all but the last 50 events of the batch: a batch of 100
    // finishes 50, one of 51 finishes a single event. The queue thus never shrinks below 50 this
    // way, and the loop ends with 3951 to 4000 waiting and finished at 3950.
    while (!done || q->size() > 50) {
        const auto front = q->Front(100);
        if (front.size() > 50) {
            finished = front[front.size() - 51].seq;
            q->Acknowledge(finished);
        }
        q->Maintain();
    }
    writer.join();
    q->Maintain();
    // Taken from memory before the queue closes; the reopened queue, which knows only the files,
    // must give the same list.
    const std::vector<uint64_t> waiting = Seqs(*q);
    q.reset();

    auto reopened = Open({.maxEvents = 100000});
    EXPECT_EQ(Seqs(*reopened), waiting);
    EXPECT_EQ(reopened->openReport().damagedLines, 0u);
    ASSERT_FALSE(waiting.empty());
    EXPECT_EQ(waiting.front(), finished + 1);
    EXPECT_EQ(waiting.back(), uint64_t(kCount));
    // No gaps either: a line lost in the middle would pass the checks of the first and last
    // number.
    for (std::size_t i = 1; i < waiting.size(); ++i) ASSERT_EQ(waiting[i], waiting[i - 1] + 1);
}

// ---------------------------------------------------------------- numbers never given twice

// A collector drops what it has seen by (device, seq): a number given twice loses an event.
TEST_F(EventQueueTest, NumbersAreNeverGivenTwiceWhateverHappensToTheStateFile) {
    // The cases share one folder, and last carries the numbering from one to the next: the first
    // uses 1 to 70 and then 71, the second 72 to 141 and then 142, the third 143 to 212 and then
    // 213.
    const struct {
        const char* what;
        std::function<void(const fs::path& state)> damage;
    } cases[] = {
        {"the state file deleted", [](const fs::path& state) { fs::remove(state); }},
        {"the state file garbled", [](const fs::path& state) { WriteText(state, "{\"doneThr"); }},
        {"the state file from before numbers were reserved",
         [](const fs::path& state) { WriteText(state, R"({"doneThrough":0,"dropped":0})"); }},
    };
    uint64_t last = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto q = Open();
            for (int i = 0; i < 70; ++i) last = q->Append(Event(i));
            q->Acknowledge(last);
            EXPECT_TRUE(q->Maintain());  // all finished: the rewrite leaves no event in the file
            // The one line left is the reservedThrough mark.
            EXPECT_EQ(LineCount(events()), 1u);
        }
        c.damage(dir / EventQueue::kStateFile);
        auto q = Open();
        EXPECT_EQ(q->size(), 0u);
        // The state file is of no help now and no events are left, so the number must come from
        // the mark in the events file.
        const uint64_t next = q->Append(Event(9));
        EXPECT_EQ(next, last + 1);
        last = next;
        q->Acknowledge(next);
        EXPECT_TRUE(q->Maintain());
    }
}

TEST_F(EventQueueTest, NumbersUsedUpRefuseTheFolderInsteadOfWrapping) {
    // 9007199254740991 is 2^53 - 1, which leaves exactly one number to give, kMaxSeq.
    WriteText(events(), "{\"seq\":9007199254740991,\"name\":\"one before the last\"}\n");
    {
        auto q = Open();
        EXPECT_EQ(q->Append(Event(1)), EventQueue::kMaxSeq);
        EXPECT_EQ(q->Append(Event(2)), EventQueue::kUnnumbered) << "none past the last";
        // Front gives numbered events only: the one from the file and the one that got kMaxSeq.
        EXPECT_EQ(q->Front(10).size(), 2u);
    }
    std::string error;
    EXPECT_FALSE(EventQueue::Open(dir.path(), {}, &error));
    EXPECT_NE(error.find("used up"), std::string::npos) << error;
    // This is 2^64 - 1, above kMaxSeq. Taken at its word it would leave no number to give, so the
    // state counts as damaged, and with the events file removed as well numbering starts again at
    // 1.
    WriteText(dir / EventQueue::kStateFile, R"({"doneThrough":18446744073709551615,"dropped":0})");
    fs::remove(events());
    auto q = Open();
    EXPECT_TRUE(q->openReport().stateDamaged) << "a number no queue gives";
    EXPECT_EQ(q->Append(Event(1)), 1u);
}


TEST_F(EventQueueTest, OnAFullDiskEventsSentFromMemoryKeepNumbersTheNextRunNeverGives) {
    FF_SKIP_ON_WEB("it fills the disk with a file-size limit (setrlimit), which emscripten does not enforce");
    std::vector<uint64_t> given;
    uint64_t acknowledged = 0;
    {
        auto q = Open();
        q->Append(Event(0));
        {
            // Writes fail only while this object lives. The end of its scope makes room again, and
            // the Maintain after it relies on that.
            testsupport::FullDisk full;
            for (int i = 1; i <= 300; ++i) {  // more than a reserved block
                // Append keeps the event in memory even when it cannot write it, and returns
                // kUnnumbered in place of a number. With event 0 from before, that makes the 301
                // events expected below.
                const uint64_t seq = q->Append(Event(i));
                if (seq != EventQueue::kUnnumbered) given.push_back(seq);
            }
            EXPECT_FALSE(q->allWritten());
            // Hands over the message and clears it, so a caller that polls reports a full disk
            // once and not for each event.
            const std::optional<std::string> failure = q->TakeWriteFailure();
            ASSERT_TRUE(failure);
            EXPECT_NE(failure->find("cannot append to"), std::string::npos) << *failure;
            EXPECT_FALSE(q->TakeWriteFailure()) << "said once";
            EXPECT_EQ(q->unnumbered(), 300u) << "no number is given before it is on the disk";
            EXPECT_EQ(q->size(), 301u);
            // What can be sent meanwhile is sent and acknowledged; nothing can be written.
            const auto batch = q->Front(50);
            ASSERT_EQ(batch.size(), 1u) << "only the event numbered before the disk filled";
            q->MarkSent(batch.back().seq);
            q->Acknowledge(batch.back().seq);
            acknowledged = batch.back().seq;
            EXPECT_FALSE(q->Maintain());
        }
        // The first event had number 1, so the 300 that waited in memory are numbered from 2 on,
        // in the order they were appended.
        EXPECT_TRUE(q->Maintain()) << "room again: a reserved block numbers the waiting events, the file is rewritten";
        EXPECT_EQ(q->unnumbered(), 0u);
        const auto waiting = q->Front(1000);
        ASSERT_EQ(waiting.size(), 300u);
        EXPECT_EQ(waiting.front().seq, acknowledged + 1) << "in order";
        for (const engine::QueuedEvent& e : waiting) given.push_back(e.seq);
        // Sent from memory, acknowledged, then a crash before anything more is written.
        q->MarkSent(waiting.back().seq);
        // No Maintain follows, so this acknowledgement does not reach the state file through it,
        // and the end of the scope stands in for the crash.
        q->Acknowledge(waiting.back().seq);
    }
    auto q = Open();
    const uint64_t next = q->Append(Event(400));
    // Asks for greater, not for the very next: numbers may be skipped after a crash, but one that
    // may have been sent must not come back for another event.
    EXPECT_GT(next, *std::max_element(given.begin(), given.end())) << "never a number given before";
}

// ---------------------------------------------------------------- bounded reads

TEST_F(EventQueueTest, AnEventsFileThatIsNotARegularFileIsRefusedWithoutReadingIt) {
    FF_SKIP_ON_WEB("FIFOs and device files are not on the web's file system");
    // Reading the first three could hang or go on for ever: opening a FIFO for reading normally
    // waits for a writer, and the two devices never come to an end. The refusal must therefore
    // come from the kind of file.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a link to /dev/urandom", [](const fs::path& p) { fs::create_symlink("/dev/urandom", p); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself and not what it points to, and copes with a folder or with nothing
        // being there.
        fs::remove_all(events());
        c.make(events());
        std::string error;
        EXPECT_FALSE(EventQueue::Open(dir.path(), {}, &error));
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        // symlink_status looks at the link itself; a plain exists would follow it to the device.
        EXPECT_TRUE(fs::exists(fs::symlink_status(events()))) << "left as it is";
    }
}

TEST_F(EventQueueTest, OnlyTheEndOfAnOverlongEventsFileIsReadAndOnlyTheNewestEventsKept) {
    // Small limits keep maxReadBytes small, so 5000 short lines are enough to exceed it; the
    // ASSERT below makes sure they do.
    const QueueLimits limits{.maxEvents = 10, .maxRecordBytes = 64};
    std::string text;
    for (int i = 1; i <= 5000; ++i) text += "{\"seq\":" + std::to_string(i) + ",\"name\":\"e\"}\n";
    WriteText(events(), text);
    ASSERT_GT(text.size(), limits.maxReadBytes());
    {
        auto q = Open(limits);
        // What is skipped is the front of the file, where the oldest events are, so the newest
        // ten, 4991 to 5000, are still found, and numbering goes on from the last line.
        EXPECT_EQ(q->openReport().skippedBytes, text.size() - limits.maxReadBytes());
        EXPECT_EQ(q->openReport().damagedLines, 0u) << "the line cut by the start of the end read is not damage";
        std::vector<uint64_t> newest;
        for (uint64_t s = 4991; s <= 5000; ++s) newest.push_back(s);
        EXPECT_EQ(Seqs(*q), newest);
        EXPECT_EQ(q->Append(Event(1)), 5001u);
    }
    EXPECT_LT(fs::file_size(events()), limits.maxReadBytes()) << "rewritten with the events kept";
}

// ---------------------------------------------------------------- what dropped counts

TEST_F(EventQueueTest, EventsDroppedAfterAnUnansweredSendAreCountedApart) {
    {
        auto q = Open({.maxEvents = 3});
        for (int i = 1; i <= 3; ++i) q->Append(Event(i));
        q->MarkSent(3);  // sent, no answer came
        for (int i = 4; i <= 8; ++i) q->Append(Event(i));  // drops 1..5: 1..3 were sent
        EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{6, 7, 8}));
        // Events 1 to 3 may have arrived although no answer came, so they are not reported as
        // lost. Only 4 and 5, never sent, are in droppedTotal, which leaves the others out: 3 and
        // 2 make up the five dropped.
        EXPECT_EQ(q->droppedUnanswered(), 3u);
        EXPECT_EQ(q->droppedTotal(), 2u);
        EXPECT_TRUE(q->Maintain());
    }
    // Both counts must survive the reopen, which is why Maintain ran before the first queue
    // closed.
    auto q = Open({.maxEvents = 3});
    EXPECT_EQ(q->droppedUnanswered(), 3u);
    EXPECT_EQ(q->droppedTotal(), 2u);
}

TEST(EventQueueInMemory, KeepsTheSameRulesWithoutFiles) {
    auto q = EventQueue::OpenInMemory({.maxEvents = 3});
    for (int i = 1; i <= 5; ++i) q->Append(Event(i));
    EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{3, 4, 5}));
    EXPECT_EQ(q->droppedTotal(), 2u);
    // Finishes 3 and 4 together; 1 and 2 were dropped by the bound before.
    q->Acknowledge(4);
    EXPECT_EQ(Seqs(*q), (std::vector<uint64_t>{5}));
    // With no files to write there is nothing that can fail, so callers can run the same upkeep on
    // either kind of queue.
    EXPECT_TRUE(q->Maintain());
    EXPECT_FALSE(q->persistent());
}

}  // namespace
