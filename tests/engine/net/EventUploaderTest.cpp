// The uploader against a collector on 127.0.0.1: failing, hanging, down, and a process killed
// in the middle of an upload. Waits poll for an outcome with a generous limit; nothing here
// measures time.
#include "engine/net/EventUploader.h"

#include "support/LoopbackCollector.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <numeric>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

using engine::EventQueue;
using engine::EventUploader;
using engine::UploadSettings;
using testsupport::LoopbackCollector;

namespace {

UploadSettings Fast(const std::string& url) {
    UploadSettings s;
    s.collector.url = url;
    s.batchSize = 4;
    s.backoff = {.initialSeconds = 0.005, .maxSeconds = 0.05, .multiplier = 2};
    s.http.connectTimeout = std::chrono::milliseconds(500);
    s.http.timeout = std::chrono::milliseconds(400);
    s.seed = 1;
    return s;
}

std::vector<uint64_t> OneTo(uint64_t n) {
    std::vector<uint64_t> v(n);
    std::iota(v.begin(), v.end(), uint64_t(1));
    return v;
}

class EventUploaderTest : public ::testing::Test {
protected:
    std::shared_ptr<EventQueue> OpenQueue() {
        std::string error;
        auto q = EventQueue::Open(dir.path(), {}, &error);
        EXPECT_TRUE(q) << error;
        return q;
    }
    void AppendEvents(EventQueue& q, EventUploader* up, int count) {
        for (int i = 0; i < count; ++i) {
            q.Append({{"n", i}});
            if (up) up->Notify();
        }
    }

    testsupport::TempDir dir;
    LoopbackCollector collector;
};

TEST_F(EventUploaderTest, EventsArriveInOrderExactlyOnceAcrossFailingAnswers) {
    // Every answer that is not 2xx keeps the batch, whatever it says.
    collector.Script({500, 500, 503, 400, 429, 500});
    auto q = OpenQueue();
    EventUploader up(q, Fast(collector.url()));
    AppendEvents(*q, &up, 10);
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return q->size() == 0; }));
    AppendEvents(*q, &up, 5);  // later events after a success
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.accepted().size() >= 15 && q->size() == 0; }));
    EXPECT_EQ(collector.acceptedSeqs(), OneTo(15));
    const engine::UploadStats stats = up.stats();
    EXPECT_EQ(stats.deliveredEvents, 15u);
    EXPECT_EQ(stats.failures, 6u);
}

TEST_F(EventUploaderTest, AHangingCollectorIsGivenUpOnAndTriedAgain) {
    collector.Script({LoopbackCollector::kHang, LoopbackCollector::kHang});
    auto q = OpenQueue();
    EventUploader up(q, Fast(collector.url()));
    AppendEvents(*q, &up, 6);
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.accepted().size() >= 6; }));
    EXPECT_EQ(collector.acceptedSeqs(), OneTo(6));
    EXPECT_GE(up.stats().failures, 2u);
    collector.ReleaseHung();
}

TEST_F(EventUploaderTest, ACollectorThatIsDownAtStartGetsTheEventsWhenItComesUp) {
    collector.Stop();
    auto q = OpenQueue();
    EventUploader up(q, Fast(collector.url()));
    AppendEvents(*q, &up, 7);
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return up.stats().failures >= 3; }));
    EXPECT_EQ(up.stats().lastStatus, 0);
    EXPECT_FALSE(up.stats().lastError.empty());
    EXPECT_EQ(q->size(), 7u);
    collector.Start();
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return q->size() == 0; }));
    EXPECT_EQ(collector.acceptedSeqs(), OneTo(7));
}

TEST_F(EventUploaderTest, WithoutACollectorEventsStayQueuedOnDisk) {
    {
        auto q = OpenQueue();
        EventUploader up(q, UploadSettings{});
        AppendEvents(*q, &up, 3);
        up.Stop();
        EXPECT_EQ(up.stats().requests, 0u);
    }
    EXPECT_EQ(OpenQueue()->size(), 3u);
    EXPECT_EQ(collector.requests(), 0u);
}

TEST_F(EventUploaderTest, StoppingDoesNotWaitForACollectorThatNeverAnswers) {
    collector.SetDefault(LoopbackCollector::kHang);
    auto q = OpenQueue();
    UploadSettings s = Fast(collector.url());
    s.http.timeout = std::chrono::hours(1);
    s.stopGrace = std::chrono::milliseconds(20);
    EventUploader up(q, s);
    AppendEvents(*q, &up, 2);
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return collector.hanging() == 1; }));
    up.Stop();  // returns although the request has no answer and an hour to go
    EXPECT_EQ(q->size(), 2u);
    collector.ReleaseHung();
}

TEST_F(EventUploaderTest, AProcessKilledMidUploadLosesNothingAndRepeatsOnlyTheUnansweredBatch) {
    constexpr int kBefore = 9;
    collector.Script({LoopbackCollector::kHang});
    const std::string url = collector.url();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The game: queues events, starts uploading, and is killed while it waits for an answer.
        std::shared_ptr<EventQueue> q = EventQueue::Open(dir.path(), {});
        if (!q) ::_exit(3);
        for (int i = 0; i < kBefore; ++i) q->Append({{"n", i}});
        UploadSettings s = Fast(url);
        s.http.timeout = std::chrono::hours(1);
        EventUploader up(q, s);
        up.Notify();
        for (;;) ::pause();
    }
    const bool hung = LoopbackCollector::WaitFor([&] { return collector.hanging() == 1; });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(hung);
    ASSERT_TRUE(WIFSIGNALED(status));
    collector.ReleaseHung();

    // The game starts again and adds one more event.
    auto q = OpenQueue();
    EXPECT_EQ(q->size(), size_t(kBefore));
    EventUploader up(q, Fast(url));
    AppendEvents(*q, &up, 1);
    ASSERT_TRUE(LoopbackCollector::WaitFor([&] { return q->size() == 0; }));
    EXPECT_EQ(collector.acceptedSeqs(), OneTo(kBefore + 1));
    // The batch that got no answer came again with the same numbers.
    const std::vector<std::string> bodies = collector.bodies();
    ASSERT_GE(bodies.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(bodies[0])["events"], nlohmann::json::parse(bodies[1])["events"]);
}

TEST(EventUploaderBody, IsTheEventLinesInAListWithTheDroppedCount) {
    const std::vector<engine::QueuedEvent> events = {{1, R"({"seq":1,"a":2})"}, {2, R"({"seq":2})"}};
    EXPECT_EQ(EventUploader::BatchBody(events, 4, 1),
              R"({"dropped":4,"droppedUnanswered":1,"events":[{"seq":1,"a":2},{"seq":2}]})");
    EXPECT_EQ(EventUploader::BatchBody({}, 0, 0), R"({"dropped":0,"droppedUnanswered":0,"events":[]})");
}

}  // namespace
